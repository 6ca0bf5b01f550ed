// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/processor_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <typeinfo>

#include <wx/intl.h>
#include <wx/log.h>

#include "main/platform.h"
#include "main/reader_pool.h"
#include "main/safe_file.h"

// Runs a chain of image jobs over one input and keeps what comes of it: the full result of
// process(), or a small preview with the image after each step from renderSteps(). Jobs are cloned
// on entry and point back here, so their writes, copies, moves and deletes pass through the
// manager, whose counters and flags then decide the closing text and whether the original may go.
// The input, preview, step images and result are owned by raw pointer, and callers only borrow
// them. m_running keeps process() and renderSteps() from starting inside each other, while
// m_aborted is polled between jobs and steps.
static std::string translated(const char* text)
{
    return toUtf8(wxGetTranslation(text));
}

// Where normalizing yields nothing, the path is used as given, so that the file name is not left
// empty.
static wxFileName normalizedFile(const std::string& path)
{
    const std::string normalized = normalizePath(path);
    return wxFileName(fromUtf8(normalized.empty() ? path : normalized));
}

// These stay untranslated here: finalText() looks the reason up when it builds the text to show.
const char* const originalReplacedReason = "the original was replaced during the run";
const char* const originalChangedReason = "the original changed after it was read";
const char* const deleteFailedReason = "the original could not be deleted";

// clone() starts from this one, with no path and no texts, and fills them in itself.
ProcessorManager::ProcessorManager() = default;

ProcessorManager::ProcessorManager(const std::string& path)
    : m_startText(translated("Starting...")), m_doneText(translated("Done"))
{
    setInputPath(path);
}

// m_inputManager is not deleted: it is only pointed at, and clones share the same pointer.
ProcessorManager::~ProcessorManager()
{
    clearProcessors();
    delete m_inputImage;
    delete m_preview;
    for (Image* step : m_stepResults) {
        delete step;
    }
    delete m_result;
}

// Only the path changes here. An input image, size or preview already held stays as it was.
void ProcessorManager::setInputPath(const std::string& path)
{
    m_inputPath = path;
    m_inputFile = normalizedFile(path);
}

// The caller keeps its own job. The clone belongs to the manager, and its back pointer is what
// lets takeRunNames() find the run it writes for.
void ProcessorManager::addProcessor(Processor* processor)
{
    Processor* copy = processor->clone();
    copy->setManager(this);
    m_processors.push_back(copy);
}

void ProcessorManager::addProcessors(const std::vector<Processor*>& processors)
{
    for (Processor* processor : processors) {
        addProcessor(processor);
    }
}

void ProcessorManager::clearProcessors()
{
    for (Processor* processor : m_processors) {
        delete processor;
    }
    m_processors.clear();
}

// Images and jobs are copied deeply, while the input manager is shared. Each field is copied by
// hand, so a new one has to be added here too. The place in a run and the read identity are left
// out, as process() sets them afresh.
ProcessorManager* ProcessorManager::clone() const
{
    ProcessorManager* copy = new ProcessorManager();
    copy->m_previewGeometry = m_previewGeometry;
    copy->m_inputPath = m_inputPath;
    copy->m_inputFile = m_inputFile;
    copy->m_inputPathAtStart = m_inputPathAtStart;
    copy->m_inputFileAtStart = m_inputFileAtStart;
    copy->m_inputManager = m_inputManager;
    copy->m_sourceDeleted = m_sourceDeleted;
    copy->m_sourceMoved = m_sourceMoved;
    for (Processor* processor : m_processors) {
        copy->addProcessor(processor);
    }
    copy->m_inputImage = m_inputImage != nullptr ? m_inputImage->clone() : nullptr;
    copy->m_preview = m_preview != nullptr ? m_preview->clone() : nullptr;
    for (Image* step : m_stepResults) {
        copy->m_stepResults.push_back(step->clone());
    }
    copy->m_result = m_result != nullptr ? m_result->clone() : nullptr;
    copy->m_previewScale = m_previewScale;
    copy->m_measureScale = m_measureScale;
    copy->m_progressBase = m_progressBase;
    copy->m_progressShare = m_progressShare;
    copy->m_progressStep = m_progressStep;
    copy->m_nextReport = m_nextReport;
    copy->m_previewMode = m_previewMode;
    // An atomic cannot be copied, so its value is loaded first.
    copy->m_running = m_running.load();
    copy->m_aborted = m_aborted.load();
    copy->m_outputFiles = m_outputFiles;
    copy->m_callback = m_callback;
    copy->m_callbackData = m_callbackData;
    copy->m_inputWidth = m_inputWidth;
    copy->m_inputHeight = m_inputHeight;
    copy->m_lastError = m_lastError;
    copy->m_startText = m_startText;
    copy->m_doneText = m_doneText;
    copy->m_readFailure = m_readFailure;
    copy->m_readNote = m_readNote;
    copy->m_writtenCount = m_writtenCount;
    copy->m_copiedCount = m_copiedCount;
    copy->m_skippedCount = m_skippedCount;
    copy->m_skipReason = m_skipReason;
    return copy;
}

// Reads or clones the input, runs each job on that one working image, then either keeps it as the
// result or deletes it. Each way out after m_running is set must clear it again, or later calls
// would return at once.
void ProcessorManager::process()
{
    if (m_running) {
        return;
    }
    const MagickWork work;
    m_running = true;
    m_aborted = false;
    // Ties the reads made during this call to the abort flag, so that abort() can also end a read
    // under way.
    const ReadAbortScope abortableReads(&m_aborted);
    m_deleteRequested = false;
    m_deletesOriginal = false;
    m_outputIncomplete = false;
    m_writtenCount = 0;
    m_copiedCount = 0;
    m_skippedCount = 0;
    m_skipReason.clear();
    // The place is moved out and m_nextRun emptied, so that a later process() does not take the
    // same place again.
    m_run = std::move(m_nextRun);
    m_nextRun = RunPlace();
    // A run on its own still gets a name register, because finishSourceDelete() uses m_run.names
    // without testing it.
    if (!m_run.names) {
        m_run.names = std::make_shared<RunNames>();
    }
    // Fixed for the whole run: a job that moves the original changes m_inputFile, and the later
    // checks must still know which input the run began with.
    m_runInput = toUtf8(m_inputFile.GetFullPath());
    // Known as it is now, should it have been replaced since the run began.
    if (!m_previewMode) {
        m_run.names->addInput(m_runInput);
    }
    report(0.0, m_startText);
    // Dropped before the read, so that a run that fails or is aborted does not leave an older
    // result looking like its own.
    deleteResult();

    // Must be asked before inputImage() below, which fills m_inputImage.
    const bool readForThisRun = m_inputImage == nullptr;
    Image* input = nullptr;
    // An image handed over unread is no input either.
    if (!inputImage(&input, true) || !input->isLoaded()) {
        if (m_aborted) {
            // The read was ended with the run: no fault of the file's.
            report(1.0, translated("Aborted"));
        } else {
            // Recorded like a processor's error, so that a run's summary counts it.
            m_lastError = m_readFailure.empty() ? translated("Unable to read image") : m_readFailure;
            report(1.0, translated("Error: ") + m_lastError);
        }
        // Gives up the turn even though nothing was written; otherwise the inputs after this one
        // would go on waiting for it.
        passNameTurn();
        m_run = RunPlace();
        m_running = false;
        return;
    }
    // What was read of the file: only while the file is still that does a
    // file job remove or move it.
    m_readIdentity = input->readIdentity();
    // An input read for this run alone becomes the working image: a clone
    // would share its pixels only until the first change, then copy them all.
    Image* working = input;
    if (readForThisRun) {
        // Ownership passes to working, which is deleted below or becomes m_result. Left set, the
        // pointer would have the image deleted twice.
        m_inputImage = nullptr;
    } else {
        working = input->clone();
    }
    m_measureScale = inputPreviewScale();
    m_progressBase = 0.0;
    m_nextReport = 0.0;
    const double total = totalCost();
    std::string failure;

    // A hook that throws must not leave the manager running for good.
    const auto hook = [this, &failure](Processor* p, void (Processor::*call)()) {
        try {
            (p->*call)();
        } catch (const std::exception& e) {
            // The error is only noted here and the run goes on, so that the other jobs still get
            // their onRunEnd. The text in failure then makes the run end without a result.
            failure = cleanMagickText(e.what());
            m_lastError = failure;
        }
    };
    for (Processor* p : m_processors) {
        p->resetStatus();
        hook(p, &Processor::onRunStart);
    }
    // Point jobs next to each other map the pixels in one pass, run after
    // the last of them.
    const std::vector<size_t> passEnds =
        m_previewMode ? std::vector<size_t>(m_processors.size(), 0) : pointPassEnds(m_processors);
    PointPass pass;
    for (size_t job = 0; job < m_processors.size(); ++job) {
        Processor* p = m_processors[job];
        // report() answers false after an abort. The loop is left, but the onRunEnd hooks and the
        // clean-up below still happen.
        if (!report(m_progressBase, p->name())) {
            break;
        }
        m_progressShare = cost(p) / total;
        p->setCallback(&ProcessorManager::processorProgress, this);
        if (m_previewMode) {
            p->runPreview(working, 1.0);
        } else {
            p->setPointPass(passEnds[job] > 0 ? &pass : nullptr);
            p->run(working);
            p->setPointPass(nullptr);
            // With two point jobs followed by another kind, passEnds is {2, 2, 0}: job 0 only
            // leaves its map in the pass, job 1 is the last (2 == 1 + 1) and applies both, and job
            // 2 then finds the pixels finished.
            if (passEnds[job] == job + 1) {
                pass.apply(&m_aborted);
            }
        }
        p->clearCallback();
        // Taken its names, skipped, or off for this input: the next inputs
        // need not wait for it at this job.
        passNameTurn(job);
        const std::string error = cleanMagickText(p->errorText());
        if (!error.empty()) {
            m_lastError = error;
            // A job that left an error but was not stopped by it sets only m_lastError, and the
            // result stands. One that was stopped makes the whole run fail.
            if (p->isAborted()) {
                failure = error;
            }
        }
        m_progressBase += m_progressShare;
    }
    for (Processor* p : m_processors) {
        hook(p, &Processor::onRunEnd);
    }
    // Gives up the turns still held, among them those of jobs that an abort kept from being
    // reached.
    passNameTurn();

    // An abort is tested first, so it is reported as such even when a job also left an error.
    if (m_aborted) {
        delete working;
        report(1.0, translated("Aborted"));
    } else if (!failure.empty()) {
        delete working;
        report(1.0, translated("Error: ") + failure);
    } else {
        m_result = working;
        // Has to come before finalText(): a refused delete counts as skipped and changes the text.
        finishSourceDelete();
        report(1.0, finalText());
    }
    m_run = RunPlace();
    m_running = false;
}

// With 3 files written and 1 skipped this gives "Done, 1 of 4 skipped: ..." and the reason; with
// none written, "Skipped: ..." alone.
std::string ProcessorManager::finalText() const
{
    std::string text = m_doneText;
    if (m_skippedCount > 0) {
        const wxString reason = wxGetTranslation(fromUtf8(m_skipReason));
        text = m_writtenCount == 0 ? toUtf8(wxString::Format(wxGetTranslation("Skipped: %s"), reason))
                                   : toUtf8(wxString::Format(wxGetTranslation("Done, %d of %d skipped: %s"),
                                                             m_skippedCount, m_skippedCount + m_writtenCount, reason));
    }
    // What the read left out of the input is told with the outcome.
    return m_readNote.empty() ? text : text + " (" + m_readNote + ")";
}

// May block until the inputs ahead have passed this job, which keeps names given out in input
// order however the runs overlap. Outside a run there is no register, and an empty RunWriter is
// returned without waiting.
RunWriter ProcessorManager::takeNames(const Processor* writer)
{
    if (!m_run.names) {
        return RunWriter();
    }
    if (m_run.turns) {
        m_run.turns->await(m_run.position, jobOf(writer));
    }
    return RunWriter{m_run.names.get(), m_runInput, RunWrite::Image, m_deletesOriginal};
}

// Lets the next input choose its names as soon as this writer has its own, without waiting for the
// job to end. process() passes the turn after the job in any case.
void ProcessorManager::tookNames(const Processor* writer)
{
    passNameTurn(jobOf(writer));
}

// A writer that is not in the list gets the index one past the last job.
size_t ProcessorManager::jobOf(const Processor* writer) const
{
    return static_cast<size_t>(std::find(m_processors.begin(), m_processors.end(), writer) - m_processors.begin());
}

void ProcessorManager::passNameTurn(size_t job)
{
    if (m_run.turns) {
        m_run.turns->pass(m_run.position, job);
    }
}

// Passes the turn for the whole input, not for one job. A run without turns has nobody waiting,
// and nothing happens.
void ProcessorManager::passNameTurn()
{
    if (m_run.turns) {
        m_run.turns->pass(m_run.position);
    }
}

// Makes the inputs of all the managers known to the shared register at once, so that a name can be
// checked against inputs whose own runs have not started yet.
void enrolRunInputs(RunNames& names, const std::vector<ProcessorManager*>& managers)
{
    for (ProcessorManager* manager : managers) {
        names.addInput(toUtf8(manager->inputFile().GetFullPath()));
    }
}

// A writer without a manager gets an empty RunWriter, so it can be called the same way in and out
// of a run.
RunWriter takeRunNames(Processor* writer)
{
    return writer->manager() != nullptr ? writer->manager()->takeNames(writer) : RunWriter();
}

void tookRunNames(Processor* writer)
{
    if (writer->manager() != nullptr) {
        writer->manager()->tookNames(writer);
    }
}

// Only the first reason is kept, while the count goes on. The flag also stops finishSourceDelete()
// from removing the original.
void ProcessorManager::outputSkipped(const std::string& reason)
{
    m_outputIncomplete = true;
    if (m_skippedCount++ == 0) {
        m_skipReason = reason;
    }
}

// For a skip found once process() has already reported: the text is built again with the new
// count.
std::string ProcessorManager::skippedAfterRun(const std::string& reason)
{
    outputSkipped(reason);
    return finalText();
}

void ProcessorManager::finishSourceDelete()
{
    // The original goes only once the whole chain has run and every result
    // meant to be written was written, and only while a result of it is
    // kept in another file: an original that was written over, moved, or
    // never written anywhere would be gone for good.
    if (!m_deleteRequested || m_outputIncomplete) {
        return;
    }
    // After a move this is the new place, while m_runInput still names the old one; the checks
    // below are given both.
    const std::string path = toUtf8(m_inputFile.GetFullPath());
    if (!m_run.names->isOriginalOf(path, m_runInput)) {
        outputSkipped(originalReplacedReason);
        return;
    }
    if (!m_run.names->hasResultBeside(path, m_runInput, m_outputFiles)) {
        outputSkipped("no result of the image was written to another file");
        return;
    }
    // Rewritten in place since it was read, it holds what the run never saw.
    if (!isOriginalAsRead(path)) {
        outputSkipped(originalChangedReason);
        return;
    }
    // Taken before the removal, since afterwards the path no longer leads to the file that the
    // register has to forget.
    const FileIdentity original = entryIdentity(path);
    std::string error;
    if (removeFile(path, &error)) {
        m_sourceDeleted = true;
        m_run.names->forget(original);
    } else {
        outputSkipped(deleteFailedReason + (": " + error));
    }
}

// The jobs are told only once, and only during a run. At other times just the flag is set, which
// the next process() or renderSteps() clears at its start.
void ProcessorManager::abort()
{
    if (m_running && !m_aborted) {
        m_aborted = true;
        for (Processor* p : m_processors) {
            p->abort();
        }
    } else {
        m_aborted = true;
    }
}

void ProcessorManager::resetRunState()
{
    // During a run the flag stays, or an abort just asked for would be lost.
    if (!m_running) {
        m_aborted = false;
    }
    m_lastError.clear();
    m_outputFiles.clear();
    m_inputPathAtStart = m_inputPath;
    m_inputFileAtStart = m_inputFile;
    m_sourceDeleted = false;
    m_sourceMoved = false;
}

void ProcessorManager::setCallback(ProgressCallback callback, void* userData)
{
    m_callback = callback;
    m_callbackData = userData;
}

void ProcessorManager::clearCallback()
{
    m_callback = nullptr;
    m_callbackData = nullptr;
}

// The return value is the abort check: false means stop. It holds without a callback too.
bool ProcessorManager::report(double fraction, const std::string& text)
{
    if (m_callback != nullptr) {
        m_callback(fraction, text, m_callbackData);
    }
    return !m_aborted;
}

// Turns a job's own fraction into that of the whole run and thins out the reports. With a step of
// 0.05, a value of 0.12 is reported and the next is due at 0.05 * (2 + 1) = 0.15. A text from the
// job forces a report at once, but is not itself passed on.
void ProcessorManager::processorProgress(double fraction, std::string text, void* userData)
{
    ProcessorManager* self = static_cast<ProcessorManager*>(userData);
    const double c = fraction * self->m_progressShare + self->m_progressBase;
    if (!text.empty() || c >= self->m_nextReport) {
        self->m_nextReport = self->m_progressStep * (std::floor(c / self->m_progressStep) + 1.0);
        self->report(c, std::string());
    }
}

// The image stays the manager's. With load false this only looks, and false means that there is
// none.
bool ProcessorManager::inputImage(Image** out, bool load)
{
    if (m_inputImage == nullptr && load) {
        loadInputImage();
    }
    if (m_inputImage != nullptr) {
        *out = m_inputImage;
        return true;
    }
    return false;
}

// Takes the input from another manager's result where one is set, else from the file. If neither
// gives an image, m_inputImage stays null, which is how inputImage() knows of the failure.
void ProcessorManager::loadInputImage()
{
    deleteInputImage();
    if (m_inputManager != nullptr) {
        if (!m_inputManager->hasResult()) {
            m_inputManager->process();
        }
        Image* other = nullptr;
        if (m_inputManager->result(&other, false)) {
            // Cloned, because the other manager goes on owning its result.
            m_inputImage = other->clone();
        }
    } else {
        // Held as samples where every job of a run can take them.
        ImageReduction whole;
        // (The plain job, a job list's initialization, does nothing.)
        whole.samples = !m_previewMode && std::all_of(m_processors.begin(), m_processors.end(), [](Processor* p) {
            // typeid matches the plain base class alone, not the classes derived from it. Jobs
            // that are off have no say, and an empty list allows samples.
            return !p->enabled || p->takesSamples() || typeid(*p) == typeid(Processor);
        });
        Image* image = new Image(toUtf8(m_inputFile.GetFullPath()), whole);
        if (image->isLoaded()) {
            m_inputImage = image;
            m_readFailure.clear();
            m_readNote = image->readNote();
        } else {
            m_readFailure = image->readFailureText();
            delete image;
        }
    }
    if (m_inputImage != nullptr) {
        // The size of the image actually read replaces one taken earlier from the file's header.
        readInputSize();
    }
}

void ProcessorManager::deleteInputImage()
{
    delete m_inputImage;
    m_inputImage = nullptr;
}

bool ProcessorManager::result(Image** out, bool run)
{
    if (m_result == nullptr && run) {
        process();
    }
    if (m_result != nullptr) {
        *out = m_result;
        return true;
    }
    return false;
}

void ProcessorManager::deleteResult()
{
    delete m_result;
    m_result = nullptr;
}

// Uses the loaded image if there is one, else only the file's header. A file that cannot be sized
// gets 0 by 0, which differs from the -1 of a size not asked for yet, so the header is not read
// again at each call.
void ProcessorManager::readInputSize()
{
    if (m_inputImage != nullptr && m_inputImage->isLoaded()) {
        m_inputWidth = static_cast<int>(m_inputImage->header().columns());
        m_inputHeight = static_cast<int>(m_inputImage->header().rows());
        return;
    }
    // A file that will not be read costs nothing in a run's progress.
    const ImageHeader header = pingImageFile(toUtf8(m_inputFile.GetFullPath()));
    const bool sized = header.error.empty() && header.refusal.empty();
    // Held to INT_MAX before the cast, as a larger count would not fit the int.
    m_inputWidth = sized ? static_cast<int>(std::min<std::uint64_t>(header.columns, INT_MAX)) : 0;
    m_inputHeight = sized ? static_cast<int>(std::min<std::uint64_t>(header.rows, INT_MAX)) : 0;
}

int ProcessorManager::inputWidth()
{
    if (m_inputWidth == -1) {
        readInputSize();
    }
    return m_inputWidth;
}

int ProcessorManager::inputHeight()
{
    if (m_inputHeight == -1) {
        readInputSize();
    }
    return m_inputHeight;
}

// Multiplied as doubles: 50000 by 50000 is 2.5 billion, more than a 32-bit int holds.
double ProcessorManager::inputPixelCount()
{
    return static_cast<double>(inputWidth()) * static_cast<double>(inputHeight());
}

// For 2 million pixels, weights of 1 and 3 give about 2 and 6 million, so shares of 0.25 and 0.75.
// The small constant keeps the total above zero when the weights are 0; two such jobs then get
// half each.
double ProcessorManager::cost(Processor* processor)
{
    return processor->weight() * inputPixelCount() + 0.001;
}

double ProcessorManager::totalCost()
{
    if (m_processors.empty()) {
        return 0.0001;
    }
    double total = 0.0;
    for (Processor* p : m_processors) {
        total += cost(p);
    }
    return total;
}

// Estimates the peak memory of a run, counting the working image twice once a job is on. If the
// image takes 100 MB and its read may take 130, that makes 200 + 30 = 230 MB.
std::uint64_t ProcessorManager::memoryCost()
{
    // A negative int cast to unsigned would become a huge size, hence the floor of 0.
    const std::uint64_t image = workingImageBytes(static_cast<std::uint64_t>(std::max(0, inputWidth())),
                                                  static_cast<std::uint64_t>(std::max(0, inputHeight())));
    const bool operates = std::any_of(m_processors.begin(), m_processors.end(),
                                      [](const Processor* p) { return p->enabled; });
    const std::uint64_t run = operates ? 2 * image : image;
    if (image == 0) {
        return run;
    }
    // The input's reader holds what its read may take besides the image,
    // which crosses to the program in the memory it was decoded in (the run's
    // own), and keeps it for the next input of the run. Only the file's
    // size: its content is never read for it.
    const FileIdentity file = fileIdentity(toUtf8(m_inputFile.GetFullPath()), false);
    const std::uint64_t read = readMemoryLimit(static_cast<std::uint64_t>(inputWidth()),
                                               static_cast<std::uint64_t>(inputHeight()),
                                               static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.size)));
    // Compared before subtracting, since the unsigned difference would wrap round when the read
    // limit is the smaller.
    return run + (read > image ? read - image : 0);
}

std::string ProcessorManager::inputFileName() const
{
    return toUtf8(m_inputFile.GetFullName());
}

// During a run the request is only noted and finishSourceDelete() decides at the end, so true
// means accepted, not deleted. Outside a run the file goes at once.
bool ProcessorManager::deleteSourceFile(Processor*, Image* image, std::string* error)
{
    if (m_running) {
        m_deleteRequested = true;
        return true;
    }
    if (deleteImageFile(image, error)) {
        m_sourceDeleted = true;
        return true;
    }
    return false;
}

bool ProcessorManager::moveSourceFile(Processor*, Image* image, const std::string& path, bool overwrite,
                                      std::string* error)
{
    // Must be read before the move, while the old path still leads to the file.
    const FileIdentity original = entryIdentity(toUtf8(image->root()->file().GetFullPath()));
    if (!moveImageFile(image, path, overwrite, error)) {
        return false;
    }
    // Onto another file system the original is a new file at the target,
    // and its old inode is free.
    const FileIdentity moved = entryIdentity(path);
    if (m_run.names && (moved.device != original.device || moved.inode != original.inode)) {
        m_run.names->forget(original);
    }
    m_inputPathAtStart = m_inputPath;
    m_inputFileAtStart = m_inputFile;
    m_inputPath = path;
    m_inputFile = wxFileName(fromUtf8(path));
    m_sourceMoved = true;
    // What was read is now there (the move changes the file's change time,
    // and onto another file system everything but its content).
    if (!m_readIdentity.empty()) {
        m_readIdentity = fileIdentity(path, !m_readIdentity.hasBirthTime);
    }
    return true;
}

// Without an identity from the read there is nothing to compare with, and the file counts as
// unchanged.
bool ProcessorManager::isOriginalAsRead(const std::string& path) const
{
    return m_readIdentity.empty() || isUnchangedSince(path, m_readIdentity);
}

bool ProcessorManager::copySourceFile(Processor*, Image* image, const std::string& path, bool overwrite,
                                      std::string* error)
{
    // A copy is a file the run wrote: the folder monitor must know it as its
    // own, or a copy into the watched folder would be processed again.
    if (!copyImageFile(image, path, overwrite, error)) {
        return false;
    }
    m_outputFiles.push_back(path);
    // A copy counts as written as well as copied, so finalText() includes it in its totals.
    ++m_writtenCount;
    ++m_copiedCount;
    return true;
}

bool ProcessorManager::writeImage(Processor* writer, Image* source, Magick::Image& image, const std::string& path,
                                  bool replace)
{
    // The writer prepares the file first (size, colour space, profiles); the
    // other jobs' hooks then act on the prepared image, so a strip job's
    // removal is not undone by the writer attaching the input's profile.
    if (writer != nullptr && !m_processors.empty()) {
        writer->beforeWrite(writer, source, &image, path);
    }
    for (Processor* p : m_processors) {
        if (p != writer) {
            p->beforeWrite(writer, source, &image, path);
        }
    }
    // When nothing was written, the afterWrite hooks are not called and the path is not listed as
    // an output.
    if (!writeImageFile(source, image, path, writer, replace)) {
        return false;
    }
    for (Processor* p : m_processors) {
        p->afterWrite(writer, source, &image, path);
    }
    m_outputFiles.push_back(path);
    ++m_writtenCount;
    return true;
}

// Drops a path only when it repeats the one just before it: a, a, b, a gives a, b, a.
std::vector<std::string> ProcessorManager::uniqueOutputFiles() const
{
    std::vector<std::string> unique;
    for (const std::string& path : m_outputFiles) {
        if (unique.empty() || unique.back() != path) {
            unique.push_back(path);
        }
    }
    return unique;
}

// Preview pipeline

void ProcessorManager::makePreview()
{
    const MagickWork work;
    deletePreview();
    Magick::Geometry size;
    if (m_inputImage == nullptr && m_inputManager == nullptr) {
        // Only the preview's pixels are wanted: the file is decoded reduced
        // where its reader can, to twice the preview's size at least, so that
        // the preview looks as if scaled from the whole image, and scaled to
        // its size before it leaves the reader.
        if (inputWidth() <= 0 || inputHeight() <= 0) {
            return;
        }
        size = scaledSize(static_cast<std::uint64_t>(inputWidth()), static_cast<std::uint64_t>(inputHeight()),
                          m_previewGeometry);
        ImageReduction reduction;
        reduction.kind = reader::Reduction::Scale;
        reduction.geometry = m_previewGeometry;
        // For a preview of 300 by 200 the decoder is asked for at least 600 by 400.
        reduction.leastColumns = 2 * size.width();
        reduction.leastRows = 2 * size.height();
        std::unique_ptr<Image> reduced(new Image(toUtf8(m_inputFile.GetFullPath()), reduction));
        if (!reduced->isLoaded()) {
            m_readFailure = reduced->readFailureText();
            return;
        }
        m_preview = reduced.release();
    } else {
        if (m_inputImage == nullptr) {
            loadInputImage();
        }
        if (m_inputImage == nullptr || !m_inputImage->isLoaded()) {
            return;
        }
        // The input is cloned because the steps below strip and shrink the image in place.
        m_preview = m_inputImage->clone();
        size = scaledSize(m_preview->magick().columns(), m_preview->magick().rows(), m_previewGeometry);
    }
    Magick::Image& m = m_preview->magick();
    m.depth(8);
    m.strip();
    m.scale(size);
    // Resets the page geometry, so that no canvas size or offset of the full image clings to the
    // small one.
    m.repage();
    updatePreviewScale();
}

bool ProcessorManager::preview(Image** out, bool make)
{
    if (m_preview == nullptr && make) {
        makePreview();
    }
    if (m_preview != nullptr) {
        *out = m_preview;
        return true;
    }
    return false;
}

void ProcessorManager::deletePreview()
{
    delete m_preview;
    m_preview = nullptr;
}

// The image is taken at the size it has, without scaling, and the preview scale follows from its
// width.
void ProcessorManager::setPreview(Image* image)
{
    deletePreview();
    m_preview = image->clone();
    updatePreviewScale();
}

// Makes the preview if there is none. makePreview() calls back here only once m_preview is set, so
// the two do not call each other without end.
void ProcessorManager::updatePreviewScale()
{
    if (m_preview == nullptr) {
        makePreview();
        if (m_preview == nullptr) {
            return;
        }
    }
    const int width = inputWidth();
    // The cast keeps the fraction: 400 of 4000 columns is 0.1, where integer division would give
    // 0.
    m_previewScale = width > 0 ? static_cast<double>(m_preview->magick().columns()) / width : 1.0;
}

// Works out the scale a preview would have without making one, so that process() can set
// m_measureScale for inputs never previewed.
double ProcessorManager::inputPreviewScale()
{
    if (m_preview != nullptr) {
        return m_previewScale;
    }
    const int width = inputWidth();
    const int height = inputHeight();
    if (width <= 0 || height <= 0) {
        return 1.0;
    }
    const Magick::Geometry size = scaledSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                                             m_previewGeometry);
    return static_cast<double>(size.width()) / width;
}

// Keeps a clone, so the caller's image stays its own, and takes the input size from it.
void ProcessorManager::setInputImage(Image* image)
{
    deleteInputImage();
    m_inputImage = image->clone();
    readInputSize();
}

// Renders step k anew, and the later ones too with all. Of 4 jobs with every step cached, k = 2
// drops steps 2 and 3, starts from the image of step 1 and renders step 2, then 3 if all is set. A
// negative k counts from the end, so -1 is the last job.
void ProcessorManager::renderSteps(int k, bool all)
{
    if (m_running) {
        return;
    }
    const MagickWork work;
    const int n = static_cast<int>(m_processors.size());
    m_running = true;
    m_aborted = false;
    if (k < 0) {
        k += n;
    }
    if (k >= n) {
        k = n - 1;
    }
    // Still negative for an empty job list or a k too far below zero. It is raised to 0 here
    // because dropStepResults() would count it from the end of the cache.
    dropStepResults(k < 0 ? 0 : k);
    const int c = static_cast<int>(m_stepResults.size());
    Image* source = nullptr;
    if (c > 0) {
        source = m_stepResults.back();
    } else if (!preview(&source, true)) {
        m_running = false;
        return;
    }
    m_nextReport = 0.0;
    m_measureScale = m_previewScale;
    if (all) {
        k = n - 1;
    }
    for (int s = c; s <= k; ++s) {
        if (m_aborted) {
            for (Image* step : m_stepResults) {
                delete step;
            }
            m_stepResults.clear();
            m_running = false;
            return;
        }
        // Each step works on a clone, so the cached image before it stays usable for a later
        // render.
        Image* img = source->clone();
        m_processors[static_cast<size_t>(s)]->runPreview(img, m_previewScale);
        m_stepResults.push_back(img);
        source = img;
    }
    // An abort that stopped the last step leaves no partial cache behind.
    if (m_aborted) {
        for (Image* step : m_stepResults) {
            delete step;
        }
        m_stepResults.clear();
    }
    m_running = false;
}

// A negative index counts from the end of the job list, not of the cache: with 4 jobs and 2 cached
// steps, -1 means step 3, which is not there yet.
bool ProcessorManager::hasStepResult(int i) const
{
    if (i < 0) {
        i += static_cast<int>(m_processors.size());
        if (i < 0) {
            i = 0;
        }
    }
    return i < static_cast<int>(m_stepResults.size());
}

bool ProcessorManager::stepResults(std::vector<Image*>* out, int i, bool render)
{
    int j = i;
    if (j < 0) {
        j += static_cast<int>(m_processors.size());
        if (j < 0) {
            j = 0;
        }
    }
    if (!hasStepResult(j)) {
        if (!render) {
            return false;
        }
        // Steps cached before the wanted one are reused, and rendering goes on to the last job.
        // The second check catches an abort or a missing preview.
        renderSteps(i, true);
        if (!hasStepResult(j)) {
            return false;
        }
    }
    // The pointers are borrowed: they hold only until the cache drops those steps.
    out->assign(m_stepResults.begin(), m_stepResults.begin() + j + 1);
    return true;
}

bool ProcessorManager::stepResult(Image** out, int i, bool render)
{
    std::vector<Image*> steps;
    // On success the list holds at least step 0, so back() is valid.
    if (!stepResults(&steps, i, render)) {
        return false;
    }
    *out = steps.back();
    return true;
}

// Renders only when the cache is empty; steps already there are returned as they are, even if
// fewer than the jobs.
bool ProcessorManager::allStepResults(std::vector<Image*>* out, bool render)
{
    if (m_stepResults.empty()) {
        if (!render) {
            return false;
        }
        renderSteps(-1, true);
    }
    *out = m_stepResults;
    return true;
}

// Removes step k and all after it, since each later image was made from the one before. Here a
// negative k counts from the end of the cache, unlike in hasStepResult(). A k past the end removes
// nothing.
void ProcessorManager::dropStepResults(int k)
{
    const int size = static_cast<int>(m_stepResults.size());
    if (k < 0) {
        k += size;
        if (k < 0) {
            k = 0;
        }
    }
    for (int s = size - 1; s >= k; --s) {
        delete m_stepResults[static_cast<size_t>(s)];
        m_stepResults.pop_back();
    }
}

// Replaces the cache with clones, and a later renderSteps() continues from those it keeps.
void ProcessorManager::setStepResults(const std::vector<Image*>& images)
{
    dropStepResults(0);
    for (Image* image : images) {
        m_stepResults.push_back(image->clone());
    }
}
