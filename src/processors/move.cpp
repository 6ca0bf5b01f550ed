// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/move.h"

#include "main/path_claims.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/utils.h"
#include "processors/output.h"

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
    if (!targetPattern(image, pattern)) {
        fail("Unable to move/copy original image: invalid target file name", "invalid target file name");
        return;
    }
    const std::string source = toUtf8(image->root()->file().GetFullPath());
    const bool numbered = isNumberedPattern(pattern);
    const std::string unable = copy ? "Unable to copy original image to " : "Unable to move original image to ";
    // Other inputs of the run may be moved at the same time: the target is
    // claimed, in the order of the inputs, until the file is there, so that
    // no two take one number and none replaces another's original or what
    // the run put there for another. A numbered name never replaces a file,
    // not even one that took the number after it was found free: the next
    // number is tried then. (An earlier number holds an earlier original or
    // its copy, which no later run may take.)
    RunWriter writer = takeRunNames(this);
    writer.what = copy ? RunWrite::Copy : RunWrite::Original;
    checkAbort();
    // Only the input's own file leaves its place, never a file that took it.
    if (!copy && writer.names != nullptr && pathExists(source) && !writer.names->isOwnFile(source, writer.input)) {
        tookRunNames(this);
        skip(unable + pattern + ": " + originalReplacedReason, originalReplacedReason);
        return;
    }
    // Rewritten in place since it was read, it holds what the run never saw.
    if (!copy && manager() != nullptr && !manager()->isOriginalAsRead(source)) {
        tookRunNames(this);
        skip(unable + pattern + ": " + originalChangedReason, originalChangedReason);
        return;
    }
    // The file is already where it is meant to be, under this name or
    // another: nothing is written, and the run knows it as the original.
    if (!numbered && isSameFile(pattern, source)) {
        tookRunNames(this);
        stage.update(1.0);
        return;
    }
    for (long k = sequenceStart;; ++k) {
        PathClaim claim;
        if (numbered) {
            claim = PathClaim::claimSequence(pattern, k, writer, false, &k);
        } else if (overwrite) {
            claim = PathClaim::claimReplacing(pattern, writer);
        } else {
            claim = PathClaim::claimNew(pattern, writer);
        }
        tookRunNames(this);
        const std::string path = numbered ? claim.path() : pattern;
        if (claim.refusal() != PathClaim::NotRefused && claim.refusal() != PathClaim::Exists) {
            const std::string reason = PathClaim::reasonOf(claim.refusal());
            skip(unable + path + ": " + reason, reason);
            return;
        }
        const bool replace = overwrite && !numbered;
        std::string error = "file already exists";
        if (claim.isHeld() && (copy ? copySourceFile(image, path, replace, &error)
                                    : moveSourceFile(image, path, replace, &error))) {
            claim.keep();
            break;
        }
        if (!numbered || !pathExists(path)) {
            const std::string reason =
                std::string(copy ? "the original could not be copied" : "the original could not be moved") + ": " +
                error;
            fail(unable + path + ": " + error, reason);
            return;
        }
    }
    stage.update(1.0);
}

void MoveProcessor::fail(const std::string& text, const std::string& reason)
{
    // The run goes on, but its row tells the failure, and the original
    // then survives a delete job.
    setErrorText(text);
    skip(text, reason);
}

void MoveProcessor::skip(const std::string& text, const std::string& reason)
{
    if (manager() != nullptr) {
        manager()->outputSkipped(reason);
    }
    m_progress->update(1.0, text);
}

bool MoveProcessor::targetFileName(Image* image, wxFileName& target)
{
    std::string pattern;
    if (!targetPattern(image, pattern)) {
        return false;
    }
    target = wxFileName(
        fromUtf8(isNumberedPattern(pattern) ? PathClaim::claimSequence(pattern, sequenceStart).path() : pattern));
    return true;
}

bool MoveProcessor::targetPattern(Image* image, std::string& pattern)
{
    const wxFileName input = image->root()->file();
    if (input.GetFullName().empty()) {
        return false;
    }
    const std::string inputFolder = toUtf8(input.GetPath(wxPATH_GET_VOLUME));
    const std::string inputName = toUtf8(input.GetName());
    const std::string inputExt = input.HasExt() ? "." + toUtf8(input.GetExt()) : std::string();

    // One pass over each template: the input's name may itself read as a
    // tag. Only the templates' "[seq]" takes a number.
    std::string folderPart = folder;
    folderPart.erase(folderPart.find_last_not_of(" \t\r\n") + 1);
    folderPart = replaceTags(folderPart, {{"[seq]", sequenceMark}});

    std::string name = replaceTags(
        filename, {{"[source_name]", inputName}, {"[name]", inputName}, {"[ext]", inputExt}, {"[seq]", sequenceMark}});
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
    // A copy keeps its data as it is: a name that calls it another image
    // format gets the extension of the one it is.
    path = OutputProcessor::withExtensionOfData(path, image->root()->format(), toUtf8(input.GetFullPath()));

    if (sequenceAppend) {
        // Before the extension; a leading dot starts a name, not an extension.
        const size_t nameStart = path.rfind('/') + 1;
        const size_t dot = path.rfind('.');
        const size_t at = dot != std::string::npos && dot > nameStart ? dot : path.size();
        path.insert(at, "-" + sequenceMark);
    }

    pattern = path;
    return true;
}
