// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>

#include "gui/controls/Headerbox.h"
#include "support/app_test_support.h"

using namespace std::chrono_literals;

namespace {

// Tests the image queue panel: which paths it takes, which row it selects, what its lock holds
// back, and how it is written to and read from XML. The fixture writes five photos and the tests
// name them by index: add() queues them and lets events run, expected() gives the resolved paths
// to compare the queue with. A last test, without the fixture, checks the static lists of formats
// and the filter of the open dialog.
class InputPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_queue = m_frame->getInputPanel();
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
            m_paths.push_back(writePhoto(m_dir, name));
        }
    }

    void add(std::initializer_list<int> indexes)
    {
        for (int i : indexes) {
            m_queue->addImagePath(fromUtf8(m_paths[static_cast<size_t>(i)]));
        }
        pumpFor(30ms);
    }
    // Resolves each path, because the queue reports resolved paths and the temporary folder itself
    // may be reached through a link.
    std::vector<std::string> expected(std::initializer_list<int> indexes) const
    {
        std::vector<std::string> paths;
        for (int i : indexes) {
            paths.push_back(realPath(m_paths[static_cast<size_t>(i)]));
        }
        return paths;
    }

    FramesCleanup m_cleanup;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
    InputPanel* m_queue = nullptr;
    std::vector<std::string> m_paths;
};

} // namespace

TEST_F(InputPanelTest, OneFileIsQueuedOnceWhateverPathNamesIt)
{
    add({0});
    const std::string link = m_dir.file("link.png");
    ASSERT_EQ(symlink(m_paths[0].c_str(), link.c_str()), 0);
    // The folder must exist, or the path "sub/../a.png" could not be resolved to the photo.
    makeDirs(m_dir.file("sub"), 0755);
    m_queue->addImagePath(fromUtf8(link));
    m_queue->addImagePath(fromUtf8(m_dir.file("sub/../a.png")));
    EXPECT_EQ(queuePaths(m_frame), expected({0}));

    // Names are case-sensitive: another spelling is another file.
    m_queue->addImagePath(fromUtf8(m_dir.file("A.PNG")));
    // Nothing was written under the upper-case name, so this also shows that a path is queued
    // before its file is known to exist.
    EXPECT_EQ(m_queue->getImageCount(), 2);
}

TEST_F(InputPanelTest, AddingSelectsTheLastRowAndTheTitleCountsTheRows)
{
    add({0, 1, 2});
    EXPECT_EQ(queuePaths(m_frame), expected({0, 1, 2}));
    EXPECT_EQ(m_queue->getSelectedImage(), 2);
    EXPECT_EQ(m_queue->getHeader()->getTitle()->GetLabel(), "Image Queue (3)");
    EXPECT_FALSE(m_queue->getEmptyArea()->IsShown());
    EXPECT_EQ(m_queue->getNameLabel()->GetLabel(), "c.png");
    EXPECT_TRUE(m_queue->getPreviousButton()->IsEnabled());
    EXPECT_FALSE(m_queue->getNextButton()->IsEnabled());

    // The second argument is the row to insert at; 0 puts the photo in front of the others.
    m_queue->addImagePath(fromUtf8(m_paths[3]), 0);
    EXPECT_EQ(queuePaths(m_frame), expected({3, 0, 1, 2}));
}

TEST_F(InputPanelTest, RemovingTheSelectedRowSelectsTheOneThatTookItsPlace)
{
    add({0, 1, 2, 3, 4});
    // From 0 1 2 3 4, deleting row 2 leaves 0 1 3 4 with row 2 selected. Deleting row 3, now the
    // last, leaves 0 1 3, and the selection moves up to row 2. Deleting row 0 leaves 1 3.
    const struct
    {
        long select;
        long selectedAfter;
    } cases[] = {{2, 2}, {3, 2}, {0, 0}};
    for (const auto& c : cases) {
        m_queue->listCtrl->Select(c.select);
        m_queue->Delete();
        pumpFor(30ms);
        EXPECT_EQ(m_queue->getSelectedImage(), c.selectedAfter) << c.select;
    }
    EXPECT_EQ(queuePaths(m_frame), expected({1, 3}));

    m_queue->clearImages();
    pumpFor(30ms);
    EXPECT_TRUE(m_queue->getEmptyArea()->IsShown());
    EXPECT_EQ(m_queue->getHeader()->getTitle()->GetLabel(), "Image Queue");
    EXPECT_TRUE(m_queue->getNameLabel()->GetLabel().empty());
    EXPECT_TRUE(m_queue->getFolderLabel()->GetToolTipText().empty());
}

TEST_F(InputPanelTest, ALockedQueueRemovesNothingButStillAdds)
{
    add({0, 1});
    // The three calls that follow are three ways to remove a row: the selection, a file name and
    // the context menu. The lock must stop them all.
    m_queue->setProcessing(true);
    m_queue->Delete();
    m_queue->removeImage(wxFileName(fromUtf8(m_paths[0])));
    m_queue->runContextCommand(0, InputPanel::ID_REMOVE_FROM_QUEUE);
    add({2});
    EXPECT_EQ(queuePaths(m_frame), expected({0, 1, 2}));
    m_queue->setProcessing(false);
    // The same call as under the lock: that it works now shows the lock was what held it back.
    m_queue->removeImage(wxFileName(fromUtf8(m_paths[0])));
    pumpFor(30ms);
    EXPECT_EQ(queuePaths(m_frame), expected({1, 2}));
}

TEST_F(InputPanelTest, QueueRoundTripsThroughTheWorkspaceElement)
{
    add({0, 1, 2});
    m_queue->listCtrl->Select(1);
    wxXmlNode images(wxXML_ELEMENT_NODE, "images");
    m_queue->writeXml(&images);
    int written = 0;
    for (wxXmlNode* image = images.GetChildren(); image != nullptr; image = image->GetNext(), ++written) {
        EXPECT_EQ(image->GetAttribute("path"), fromUtf8(realPath(m_paths[static_cast<size_t>(written)])));
        // The attribute's presence is what counts: rows that are not selected are written without
        // it.
        EXPECT_EQ(image->HasAttribute("selected"), written == 1);
    }
    EXPECT_EQ(written, 3);

    // Entries without a path and elements of other names are skipped; any
    // selected value but "0" selects.
    wxXmlNode* odd = new wxXmlNode(wxXML_ELEMENT_NODE, "Image");
    odd->AddAttribute("path", fromUtf8(m_paths[3]));
    // The parent node takes ownership of a child and deletes it with itself, so the nodes made
    // with new need no delete here.
    images.AddChild(odd);
    wxXmlNode* empty = new wxXmlNode(wxXML_ELEMENT_NODE, "image");
    empty->AddAttribute("selected", "1");
    images.AddChild(empty);
    wxXmlNode* last = new wxXmlNode(wxXML_ELEMENT_NODE, "image");
    last->AddAttribute("path", fromUtf8(m_paths[4]));
    last->AddAttribute("selected", "");
    images.AddChild(last);

    m_queue->clearImages();
    m_queue->readXml(&images);
    pumpFor(30ms);
    EXPECT_EQ(queuePaths(m_frame), expected({0, 1, 2, 4}));
    // Photo 4 lands in row 3, since the two odd entries add no row. Rows 1 and 3 are both marked
    // as selected, and the later one wins.
    EXPECT_EQ(m_queue->getSelectedImage(), 3);
}

TEST(InputFormats, TenFormatsAndADialogFilterInBothLetterCases)
{
    const std::vector<std::vector<std::string>> extensions = InputPanel::getFormatExtensions();
    const std::vector<wxString> names = InputPanel::getFormatNames();
    ASSERT_EQ(extensions.size(), 10u);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "JPEG (*.jpg, *.jpeg, *.jpe)");
    EXPECT_EQ(extensions[9].size(), 20u);
    EXPECT_EQ(extensions[9][5], "e3f");

    // The filter alternates descriptions and patterns. 24 fields are twelve pairs: all images, all
    // files and the ten formats. Without the first two pairs 20 remain, as the last check expects.
    // The '\0' turns off the escape character, so the text is split at every separator.
    const wxArrayString fields = wxSplit(fromUtf8(InputPanel::getOpenFileWildcard(true)), '|', '\0');
    ASSERT_EQ(fields.size(), 24u);
    EXPECT_EQ(fields[0], "All images");
    EXPECT_EQ(fields[2], "All files");
    EXPECT_EQ(fields[3], "*");
    EXPECT_EQ(fields[4], names[0]);
    EXPECT_EQ(fields[5], "*.jpg;*.JPG;*.jpeg;*.JPEG;*.jpe;*.JPE");
    EXPECT_EQ(wxSplit(fields[1], ';', '\0').size(), 66u);
    EXPECT_EQ(wxSplit(fromUtf8(InputPanel::getOpenFileWildcard(false)), '|', '\0').size(), 20u);
}
