// The input image queue of a main window: the rows of a hidden list view,
// one per image in queue order, each carrying its file name as item data,
// shown as a strip of thumbnails under a title bar (or, while empty, as an
// invitation to drop images). It adds without duplicates, offers a context
// menu per image, the input formats and the open-file filter, and writes and
// reads the queue in the workspace file; a run locks it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

class Headerbox;
class QueueOwner;
class Thumbviewer;
struct WorkspaceImage;
class wxBitmapButton;
class wxFileName;
class wxListEvent;
class wxListView;
class wxStaticText;
class wxXmlNode;

class InputPanel : public wxPanel
{
public:
    InputPanel(wxWindow* parent, QueueOwner* owner, wxWindowID id, long style);
    ~InputPanel() override;

    bool AcceptsFocusFromKeyboard() const override { return false; }

    int getImageCount() const;
    // The file of the row, null outside the queue.
    const wxFileName* getImageFile(long row) const;
    long getSelectedImage() const;

    // Queue paths are absolute and normalised with symlinks resolved, so one
    // file is queued once whatever path names it. Returns true also when the
    // file was queued already.
    bool AddImage(const wxFileName& file, long position = -1);
    bool addImagePath(const wxString& path, long position = -1);
    long findImage(long start, const wxFileName& file) const;
    void Delete();
    void removeImage(const wxFileName& file);
    // The row of the old file takes the new file in place, so that the job
    // list keeps its overrides for the row; its thumbnail and processor
    // manager are made again. When the new file is queued in another row
    // already, this row goes.
    void renameImage(const wxFileName& oldFile, const wxFileName& newFile);
    void reloadImage(const wxFileName& file);
    void clearImages();
    void setProcessing(bool processing);
    bool isProcessing() const { return m_processing; }

    void openImage(long row);
    void openContainingFolder(long row);

    // The queue as the workspace file stores it, and back: the images are
    // added in order (queued ones skipped) and the last selected one is
    // selected.
    std::vector<WorkspaceImage> describeImages() const;
    void applyReadImages(const std::vector<WorkspaceImage>& images);
    void writeXml(wxXmlNode* images);
    void readXml(const wxXmlNode* images);

    static std::vector<std::vector<std::string>> getFormatExtensions();
    static std::vector<wxString> getFormatNames();
    // The patterns of a file dialog for the extension, in both letter cases,
    // since the dialogs of this toolkit match case-sensitively.
    static std::string dialogPatterns(const std::string& extension);
    // The wildcard of a file dialog, every pattern made as above.
    static std::string getOpenFileWildcard(bool withSummaries);

    // The queue's path of a file: absolute, normalised, symlinks resolved.
    static std::string queuePath(const wxFileName& file);

    wxListView* listCtrl = nullptr;

    Headerbox* getHeader() const { return m_header; }
    wxWindow* getEmptyArea() const { return m_emptyArea; }
    wxStaticText* getFolderLabel() const { return m_folderLabel; }
    wxStaticText* getNameLabel() const { return m_nameLabel; }
    wxBitmapButton* getPreviousButton() const { return m_previousButton; }
    wxBitmapButton* getNextButton() const { return m_nextButton; }

    // The context menu's commands.
    enum
    {
        ID_REMOVE_FROM_QUEUE = 6000,
        ID_OPEN_IMAGE = 6001,
        ID_OPEN_FOLDER = 6002
    };
    void runContextCommand(long row, int id);

private:
    void buildEmptyArea();
    void buildHeader();
    void updateHeader();
    void updateSelectionInfo();
    void selectLastIfNone();
    void selectAfterRemoval(long index);
    // The row whose stored queue path is the path, after the start index.
    long findQueuePath(long start, const wxString& path) const;
    // Once the deleted rows are gone: their file names freed, title and labels updated.
    void afterRowsRemoved();

    void onEmptyAreaClicked(wxMouseEvent& event);
    void onPreviousImage(wxCommandEvent& event);
    void onNextImage(wxCommandEvent& event);
    void onContextMenu(wxListEvent& event);
    void onImageInserted(wxListEvent& event);
    void OnListDelete(wxListEvent& event);
    void OnListDeleteAll(wxListEvent& event);
    void onImageSelected(wxListEvent& event);
    void onImageDeselected(wxListEvent& event);

    QueueOwner* m_owner;
    bool m_processing = false;
    long m_style;
    wxString m_title;
    Headerbox* m_header = nullptr;
    wxStaticText* m_folderLabel = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    wxBitmapButton* m_previousButton = nullptr;
    wxBitmapButton* m_nextButton = nullptr;
    wxPanel* m_emptyArea = nullptr;
    Thumbviewer* m_thumbviewer = nullptr;
    // The rows' file names.
    std::map<const wxFileName*, std::unique_ptr<wxFileName>> m_files;
    // Those of deleted rows, which the deletion's other handlers still read:
    // freed once the deletion is over.
    std::vector<std::unique_ptr<wxFileName>> m_released;
};
