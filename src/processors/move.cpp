#include "processors/move.h"

#include "main/path_claims.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/utils.h"

namespace {

// The target's path; with a sequence number, "[seq]" stands in it for the number.
bool targetPattern(const MoveProcessor& move, Image* image, std::string& pattern);

} // namespace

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
    std::string pattern;
    if (!targetPattern(*this, image, pattern)) {
        fail("Unable to move/copy original image: invalid target file name");
        return;
    }
    // Other inputs of the run may be moved at the same time: a numbered name
    // is claimed until the file is there, so that no two take one number.
    PathClaim claim;
    if (pattern.find("[seq]") != std::string::npos) {
        claim = PathClaim::claimSequence(pattern, sequenceStart);
    }
    const std::string path = claim.isHeld() ? claim.path() : pattern;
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
    std::string pattern;
    if (!targetPattern(*this, image, pattern)) {
        return false;
    }
    const bool numbered = pattern.find("[seq]") != std::string::npos;
    target = wxFileName(fromUtf8(numbered ? PathClaim::claimSequence(pattern, sequenceStart).path() : pattern));
    return true;
}

namespace {

bool targetPattern(const MoveProcessor& move, Image* image, std::string& pattern)
{
    const wxFileName input = image->root()->file();
    if (input.GetFullName().empty()) {
        return false;
    }
    const std::string inputFolder = toUtf8(input.GetPath(wxPATH_GET_VOLUME));
    const std::string inputName = toUtf8(input.GetName());
    const std::string inputExt = input.HasExt() ? "." + toUtf8(input.GetExt()) : std::string();

    std::string folderPart = move.folder;
    folderPart.erase(folderPart.find_last_not_of(" \t\r\n") + 1);

    std::string name = move.filename;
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

    if (move.sequenceAppend) {
        // Before the extension; a leading dot starts a name, not an extension.
        const size_t nameStart = path.rfind('/') + 1;
        const size_t dot = path.rfind('.');
        const size_t at = dot != std::string::npos && dot > nameStart ? dot : path.size();
        path.insert(at, "-[seq]");
    }

    pattern = path;
    return true;
}

} // namespace
