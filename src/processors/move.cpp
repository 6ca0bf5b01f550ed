#include "processors/move.h"

#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/utils.h"

void MoveProcessor::process(Image* image)
{
    if (isPreview()) {
        return;
    }
    // Every leaf of a split input stands for the same file: it goes once.
    if (image->parent() != nullptr && image->leafIndex() > 0) {
        return;
    }
    ProgressStage stage(m_progress, 1.0, "Moving/copying original image");
    wxFileName target;
    if (!targetFileName(image, target)) {
        fail("Unable to move/copy original image: invalid target file name");
        return;
    }
    const std::string path = toUtf8(target.GetFullPath());
    const std::string source = realPath(toUtf8(image->root()->file().GetFullPath()));
    // Copying a file onto itself would remove it first.
    if (!source.empty() && realPath(path) == source) {
        stage.update(1.0);
        return;
    }
    if (copy) {
        if (!copySourceFile(image, path, overwrite)) {
            fail("Unable to copy original image to " + path);
            return;
        }
    } else if (!moveSourceFile(image, path, overwrite)) {
        fail("Unable to move original image to " + path);
        return;
    }
    stage.update(1.0);
}

void MoveProcessor::fail(const std::string& text)
{
    // Not a failure of the job list, but the original must then survive a
    // later delete job.
    setErrorText(text);
    if (manager() != nullptr) {
        manager()->markOutputIncomplete();
    }
    m_progress->update(1.0, text);
}

bool MoveProcessor::targetFileName(Image* image, wxFileName& target)
{
    const wxFileName input = image->root()->file();
    if (input.GetFullName().empty()) {
        return false;
    }
    const std::string inputFolder = toUtf8(input.GetPath(wxPATH_GET_VOLUME));
    const std::string inputName = toUtf8(input.GetName());
    const std::string inputExt = input.HasExt() ? "." + toUtf8(input.GetExt()) : std::string();

    std::string folderPart = folder;
    folderPart.erase(folderPart.find_last_not_of(" \t\r\n") + 1);

    std::string name = filename;
    replaceAll(name, "[source_name]", inputName);
    replaceAll(name, "[name]", inputName);
    replaceAll(name, "[ext]", inputExt);
    // A folder written inside the template is dropped.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (name.empty() || name == "." || name == "..") {
        return false;
    }

    std::string path = folderPart.empty() ? name : folderPart + "/" + name;
    const bool home = path[0] == '~' && (path.size() == 1 || path[1] == '/');
    if (path[0] != '/' && !home) {
        path = inputFolder + "/" + path;
    }
    path = normalizePath(path);
    if (path.empty()) {
        return false;
    }

    if (sequenceAppend) {
        // Before the extension; a leading dot starts a name, not an extension.
        const size_t nameStart = path.rfind('/') + 1;
        const size_t dot = path.rfind('.');
        const size_t at = dot != std::string::npos && dot > nameStart ? dot : path.size();
        path.insert(at, "-[seq]");
    }

    std::string candidate = path;
    if (path.find("[seq]") != std::string::npos) {
        for (long k = sequenceStart;; ++k) {
            candidate = path;
            replaceAll(candidate, "[seq]", std::to_string(k));
            if (!pathExists(candidate)) {
                break;
            }
        }
    }
    target = wxFileName(fromUtf8(candidate));
    return true;
}
