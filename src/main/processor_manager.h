// SPDX-License-Identifier: GPL-3.0-or-later
// The job list bound to one input file: runs the processors over a working
// copy of the input with weighted progress, keeps the result and the files
// written, and serves the preview with a reduced image and cached steps.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "main/image.h"
#include "main/path_claims.h"
#include "main/processor.h"

class ProcessorManager
{
public:
    ProcessorManager();
    explicit ProcessorManager(const std::string& path);
    virtual ~ProcessorManager();
    ProcessorManager(const ProcessorManager&) = delete;
    ProcessorManager& operator=(const ProcessorManager&) = delete;

    void setInputPath(const std::string& path);
    void addProcessor(Processor* processor);
    void addProcessors(const std::vector<Processor*>& processors);
    void clearProcessors();
    std::vector<Processor*> processors() const { return m_processors; }
    virtual ProcessorManager* clone() const;

    void process();
    void abort();
    bool isAborted() const { return m_aborted; }
    bool isRunning() const { return m_running; }
    void resetRunState();
    void setCallback(ProgressCallback callback, void* userData);
    void clearCallback();
    bool report(double fraction, const std::string& text);
    static void processorProgress(double fraction, std::string text, void* userData);
    void setPreviewMode(bool preview) { m_previewMode = preview; }
    bool isPreviewMode() const { return m_previewMode; }
    void setStartText(const std::string& text) { m_startText = text; }
    std::string startText() const { return m_startText; }
    void setDoneText(const std::string& text) { m_doneText = text; }
    std::string doneText() const { return m_doneText; }
    std::string lastError() const { return m_lastError; }
    void setLastError(const std::string& text) { m_lastError = text; }
    void clearLastError() { m_lastError.clear(); }

    bool inputImage(Image** out, bool load);
    void loadInputImage();
    bool hasInputImage() const { return m_inputImage != nullptr; }
    void deleteInputImage();
    bool result(Image** out, bool run);
    bool hasResult() const { return m_result != nullptr; }
    void deleteResult();
    void readInputSize();
    int inputWidth();
    int inputHeight();
    double inputPixelCount();
    double cost(Processor* processor);
    double totalCost();
    // Bytes a run of the input takes at most, from the size its header
    // declares: the working image and the new image of the operation at work
    // while the one it is made from still lives, beside what its reader may
    // hold (readMemoryLimit) and keeps for the run's next read.
    std::uint64_t memoryCost();

    wxFileName inputFile() const { return m_inputFile; }
    wxFileName inputFileAtStart() const { return m_inputFileAtStart; }
    std::string inputPath() const { return m_inputPath; }
    std::string inputFileName() const;
    // On failure *error (when given) tells why.
    bool deleteSourceFile(Processor* caller, Image* image, std::string* error = nullptr);
    bool moveSourceFile(Processor* caller, Image* image, const std::string& path, bool overwrite,
                        std::string* error = nullptr);
    // Whether the file at the path is still the input as the run read it
    // (true for an input not read from a file).
    bool isOriginalAsRead(const std::string& path) const;
    bool copySourceFile(Processor* caller, Image* image, const std::string& path, bool overwrite,
                        std::string* error = nullptr);
    bool sourceDeleted() const { return m_sourceDeleted; }
    bool sourceMoved() const { return m_sourceMoved; }
    // A result that was meant to be written, or a move or copy of the input,
    // did not happen: the input must then not be deleted at the end.
    void markOutputIncomplete() { m_outputIncomplete = true; }
    // An output job kept no file for a result, for the reason given ("file
    // already exists"); the run then ends with "Skipped: " and the reason
    // instead of the done text. Counts as an incomplete output.
    void outputSkipped(const std::string& reason);
    // Of the last run: the files written (outputs and copies of the input),
    // the copies among them, and the results an output job skipped.
    int writtenCount() const { return m_writtenCount; }
    int copiedCount() const { return m_copiedCount; }
    int skippedCount() const { return m_skippedCount; }
    // After the run, a step of the run's own that follows the chain (the job
    // list written beside the image) was skipped: counted with the chain's
    // skips. Returns the text that now ends the input's row.
    std::string skippedAfterRun(const std::string& reason);
    // A delete job of the chain will ask for the original to go: told from
    // its onRunStart, so that no result takes the original's place first.
    void willDeleteOriginal() { m_deletesOriginal = true; }

    // The run that the next process belongs to, set by whoever runs several
    // inputs together; without one, the input is a run of its own.
    void setRunPlace(RunPlace place) { m_nextRun = std::move(place); }
    // What the running input's run reads once for all its inputs; none
    // outside a run of several.
    RunReads* runReads() const { return m_run.reads.get(); }
    // The input's path when its last run began: whom that run's files were
    // written for.
    std::string runInput() const { return m_runInput; }
    // The jobs that write files, through the functions below. The writer
    // taken writes images; its caller says when it writes something else.
    RunWriter takeNames(const Processor* writer);
    void tookNames(const Processor* writer);

    bool writeImage(Processor* writer, Image* source, Magick::Image& image, const std::string& path, bool replace);
    std::vector<std::string> outputFiles() const { return m_outputFiles; }
    std::vector<std::string> uniqueOutputFiles() const;

    // Preview pipeline.
    void makePreview();
    bool preview(Image** out, bool make);
    bool hasPreview() const { return m_preview != nullptr; }
    void deletePreview();
    void setPreview(Image* image);
    void updatePreviewScale();
    double previewScale() const { return m_previewScale; }
    // The scale of the input's preview during a run or a render, at which
    // the operations measure the image (Processor::measureFactor).
    double measureScale() const { return m_measureScale; }
    void setInputImage(Image* image);
    void renderSteps(int k, bool all);
    bool hasStepResult(int i) const;
    bool stepResults(std::vector<Image*>* out, int i, bool render);
    bool stepResult(Image** out, int i, bool render);
    bool allStepResults(std::vector<Image*>* out, bool render);
    void dropStepResults(int k);
    void setStepResults(const std::vector<Image*>& images);
    int stepResultCount() const { return static_cast<int>(m_stepResults.size()); }
    void setInputManager(ProcessorManager* manager) { m_inputManager = manager; }
    ProcessorManager* inputManager() const { return m_inputManager; }

private:
    // The inputs after this one may take their names at the job (its place
    // in the chain), or at every job.
    void passNameTurn(size_t job);
    void passNameTurn();
    // The writer's place in the chain.
    size_t jobOf(const Processor* writer) const;
    void finishSourceDelete();
    // Of the preview held, else of the one makePreview would make.
    double inputPreviewScale();
    std::string finalText() const;

    std::string m_previewGeometry = "500x500>";
    std::string m_inputPath;
    wxFileName m_inputFile;
    std::string m_inputPathAtStart;
    wxFileName m_inputFileAtStart;
    // The input file as the run read it.
    FileIdentity m_readIdentity;
    ProcessorManager* m_inputManager = nullptr;
    bool m_sourceDeleted = false;
    bool m_sourceMoved = false;
    std::vector<Processor*> m_processors;
    Image* m_inputImage = nullptr;
    Image* m_preview = nullptr;
    std::vector<Image*> m_stepResults;
    Image* m_result = nullptr;
    double m_previewScale = 1.0;
    double m_measureScale = 1.0;
    double m_progressBase = 0.0;
    double m_progressShare = 0.0;
    double m_progressStep = 0.001;
    double m_nextReport = 0.0;
    bool m_previewMode = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_aborted{false};
    std::vector<std::string> m_outputFiles;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    int m_inputWidth = -1;
    int m_inputHeight = -1;
    std::string m_lastError;
    std::string m_startText;
    std::string m_doneText;
    // The delete job's request waits for the end of the chain.
    bool m_deleteRequested = false;
    bool m_deletesOriginal = false;
    bool m_outputIncomplete = false;
    // Why the input file gave no image, as the run shows it.
    std::string m_readFailure;
    // What the read of the input left out (Image::readNote).
    std::string m_readNote;
    int m_writtenCount = 0;
    int m_copiedCount = 0;
    int m_skippedCount = 0;
    std::string m_skipReason;
    RunPlace m_nextRun;
    // While processing.
    RunPlace m_run;
    std::string m_runInput;
};

// Why a delete or a move leaves the file at the input's place: it is no
// longer the original the run took in.
extern const char* const originalReplacedReason;
// Why a file job leaves an original that was rewritten after it was read.
extern const char* const originalChangedReason;
// The start of why the delete job left the original: the cause follows.
extern const char* const deleteFailedReason;

// The inputs of a run, before any of them is processed: from then on the
// run keeps every writer of it from replacing their originals.
void enrolRunInputs(RunNames& names, const std::vector<ProcessorManager*>& managers);

// A job that writes files (or moves its input) names them in its input's run,
// with or without a manager: before its first name it waits for the run's
// earlier inputs to take theirs at the same job, and gets the run's writer;
// after its last name for the input the run's next input may take names at
// the job (at the latest, once the job has run).
RunWriter takeRunNames(Processor* writer);
void tookRunNames(Processor* writer);
