// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "main/processor.h"
#include "support/fixtures.h"

namespace {

// An operation whose behaviour per leaf the test chooses.
class ScriptedProcessor : public Operation<ScriptedProcessor>
{
public:
    // The leaves here are numbered 0 to 2, so -1 matches none and the processor runs through.
    int failOnLeaf = -1;
    int abortOnLeaf = -1;
    std::vector<int> processedLeaves;
    int imagesEnded = 0;

    double weight() const override { return 1.0; }
    void onImagesEnd() override { ++imagesEnded; }
    void process(Image* image) override
    {
        const int leaf = image->leafIndex();
        // Noted before any abort or error, so the leaf that stops the job is in the list too.
        processedLeaves.push_back(leaf);
        if (leaf == abortOnLeaf) {
            // The call only asks for the abort and returns; the progress update after it is what
            // throws and leaves process().
            abort();
            m_progress->update(0.5, "");
        }
        if (leaf == failOnLeaf) {
            throw Magick::ErrorImage("broken leaf");
        }
    }
};

// An image with three leaves, built like a split input.
Image* threeLeafImage()
{
    // The caller owns the returned root; the tests hold it in a unique_ptr.
    Image* root = new Image(gradientImage(6, 6));
    for (int i = 0; i < 3; ++i) {
        Image piece(gradientImage(2, 2));
        root->addChild(&piece);
    }
    return root;
}

} // namespace

TEST(Processor, DisabledProcessorDoesNothing)
{
    std::unique_ptr<Image> image(threeLeafImage());
    ScriptedProcessor p;
    p.enabled = false;
    TextLog reports;
    p.setCallback(&TextLog::record, &reports);
    p.run(image.get());
    // A disabled processor does not even report a start or an end, and it does not count as
    // finished.
    EXPECT_TRUE(reports.entries.empty());
    EXPECT_FALSE(p.isFinished());
    EXPECT_TRUE(p.processedLeaves.empty());
}

TEST(Processor, LeavesShareTheProgressAndEndAtOne)
{
    std::unique_ptr<Image> image(threeLeafImage());
    ScriptedProcessor p;
    TextLog reports;
    p.setCallback(&TextLog::record, &reports);
    p.run(image.get());
    EXPECT_EQ(p.processedLeaves, (std::vector<int>{0, 1, 2}));
    const std::vector<double> values = reports.fractions();
    // Each of the three leaves takes 0.33 of the progress, giving 0.33, 0.66 and 0.99; the closing
    // report fills the rest to 1.0. The comparison allows 1e-9 because the marks are computed in
    // floating point.
    for (double mark : {0.33, 0.66, 0.99, 1.0}) {
        EXPECT_NE(std::find_if(values.begin(), values.end(), [mark](double v) { return std::fabs(v - mark) < 1e-9; }),
                  values.end())
            << mark;
    }
    // Equal neighbours pass this check; only a step backwards fails it.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(p.isFinished());
    EXPECT_FALSE(p.isRunning());
}

TEST(Processor, LibraryErrorOnOneLeafSkipsTheRestAndKeepsItsText)
{
    std::unique_ptr<Image> image(threeLeafImage());
    ScriptedProcessor p;
    p.failOnLeaf = 1;
    TextLog reports;
    p.setCallback(&TextLog::record, &reports);
    p.run(image.get());
    // Leaf 1 was entered and threw, so it is listed; leaf 2 was never begun.
    EXPECT_EQ(p.processedLeaves, (std::vector<int>{0, 1}));
    // Searched for rather than compared whole, since the library's text may hold more than the
    // message thrown.
    EXPECT_NE(p.errorText().find("broken leaf"), std::string::npos);
    EXPECT_TRUE(p.isAborted());
    // The end hook runs once even when a leaf failed, so cleanup placed there is not skipped.
    EXPECT_EQ(p.imagesEnded, 1);
    EXPECT_DOUBLE_EQ(reports.entries.back().first, 1.0);
    EXPECT_TRUE(p.isFinished());
}

TEST(Processor, AbortSkipsTheRemainingLeavesWithoutAnError)
{
    std::unique_ptr<Image> image(threeLeafImage());
    ScriptedProcessor p;
    p.abortOnLeaf = 0;
    TextLog reports;
    p.setCallback(&TextLog::record, &reports);
    p.run(image.get());
    EXPECT_EQ(p.processedLeaves, (std::vector<int>{0}));
    // The empty text is what tells a requested abort from a failure: isAborted() is true after
    // both.
    EXPECT_TRUE(p.errorText().empty());
    EXPECT_TRUE(p.isAborted());
    EXPECT_DOUBLE_EQ(reports.entries.back().first, 1.0);
}

TEST(Processor, PreconditionFailureBecomesTheErrorText)
{
    class Checked : public Processor
    {
    public:
        void process(Image*) override { precondition(false, "radius >= 0"); }
    };
    Image image(gradientImage(4, 4));
    Checked p;
    // The failed precondition must not leave run() as an exception; it ends up in errorText() with
    // its wording unchanged.
    p.run(&image);
    EXPECT_EQ(p.errorText(), "radius >= 0");
    EXPECT_TRUE(p.isAborted());
}

TEST(Processor, NestedPreviewKeepsTheOuterScale)
{
    class Nesting : public Processor
    {
    public:
        double innerScale = 0.0;
        void process(Image* image) override
        {
            // runPreview() enters process() again on this same object. The outer call finds 0.0
            // and sets -1.0, so the inner call does nothing and the nesting stops at one level.
            // The scale read afterwards must be the outer 0.25 again, not 0.9.
            if (innerScale == 0.0) {
                innerScale = -1.0;
                runPreview(image, 0.9);
                innerScale = scale();
            }
        }
    };
    Image image(gradientImage(4, 4));
    Nesting p;
    p.runPreview(&image, 0.25);
    EXPECT_DOUBLE_EQ(p.innerScale, 0.25);
    // Once the outermost preview ends, the processor is back at full scale.
    EXPECT_DOUBLE_EQ(p.scale(), 1.0);
    EXPECT_FALSE(p.isPreview());
}

TEST(Processor, WriteWithoutManagerCallsTheWritersOwnHooks)
{
    class Hooked : public Processor
    {
    public:
        std::vector<std::string> calls;
        void beforeWrite(Processor*, Image*, Magick::Image*, const std::string& path) override
        {
            calls.push_back("before " + path);
        }
        void afterWrite(Processor*, Image*, Magick::Image*, const std::string& path) override
        {
            calls.push_back("after " + path);
        }
    };
    TempDir dir;
    Image image(gradientImage(4, 4));
    Hooked p;
    const std::string path = dir.file("out.png");
    p.writeImage(&image, path);
    // Both hooks are given the final path, in this order, and not the name of a temporary file.
    EXPECT_EQ(p.calls, (std::vector<std::string>{"before " + path, "after " + path}));
    EXPECT_TRUE(fileExists(path));
}

TEST(Processor, FailedWriteLeavesNoFileBehind)
{
    TempDir dir;
    Image image(gradientImage(4, 4));
    Processor p;
    // The system policy forbids writing PDF: the temporary file must go too.
    EXPECT_THROW(p.writeImage(&image, dir.file("out.pdf")), Magick::Exception);
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(Processor, VirtualPixelFillFollowsAlpha)
{
    Image opaque(gradientImage(4, 4));
    // Without a colour the image decides: white where it has no alpha, transparent where it has.
    setVirtualPixelFill(&opaque, nullptr);
    EXPECT_EQ(opaque.magick().virtualPixelMethod(), Magick::WhiteVirtualPixelMethod);

    Magick::Image withAlpha = gradientImage(4, 4);
    withAlpha.matte(true);
    Image transparent(withAlpha);
    setVirtualPixelFill(&transparent, nullptr);
    EXPECT_EQ(transparent.magick().virtualPixelMethod(), Magick::TransparentVirtualPixelMethod);

    const Magick::Color red("red");
    // A given colour wins over that choice and replaces the white set on this same image above.
    setVirtualPixelFill(&opaque, &red);
    EXPECT_EQ(opaque.magick().virtualPixelMethod(), Magick::BackgroundVirtualPixelMethod);
    EXPECT_EQ(Magick::Color(opaque.magick().backgroundColor()), red);
}

TEST(Processor, AnAbortStopsALongLibraryCallAndTheJobGoesNoFurther)
{
    // The abort is asked from inside the first blur's progress, so the run
    // is inside the library's call whatever the machine's speed; the second
    // blur never begins.
    class SlowBlur : public Processor
    {
    public:
        // Raised just before each blur: 1 means the job stopped after the first, 2 that the second
        // was started.
        int blursBegun = 0;
        void process(Image* image) override
        {
            // Lets the library's own progress reach the callback; without it no report would come
            // from inside the blur to abort on.
            setForwardMagickProgress(true);
            ++blursBegun;
            // A radius of 0 leaves the library to choose one that suits the sigma of 40.
            image->magick().blur(0, 40);
            // Leaves process() if an abort was asked, before the counter can reach 2.
            checkAbort();
            ++blursBegun;
            image->magick().blur(0, 40);
        }
    };
    struct Watch {
        SlowBlur* job = nullptr;
        bool abortAsked = false;
        std::chrono::steady_clock::time_point asked;
    };
    Image image(gradientImage(1500, 1500));
    // Magick images share pixels until one is changed, so the timed blur works on its own copy and
    // the job below still gets the unblurred image.
    Magick::Image whole = image.magick();
    const auto wholeStart = std::chrono::steady_clock::now();
    whole.blur(0, 40);
    const auto wholeTime = std::chrono::steady_clock::now() - wholeStart;

    SlowBlur p;
    Watch watch;
    watch.job = &p;
    // The lambda captures nothing; its state reaches it through the data pointer, which is the
    // watch passed last.
    p.setCallback(
        [](double fraction, std::string text, void* data) {
            Watch* watch = static_cast<Watch*>(data);
            // A report at 0 or with a text does not count, so the abort waits for progress within
            // the work. The flag keeps later reports from moving the time noted.
            if (text.empty() && fraction > 0.0 && !watch->abortAsked) {
                watch->abortAsked = true;
                watch->asked = std::chrono::steady_clock::now();
                watch->job->abort();
            }
        },
        &watch);
    p.run(&image);
    const auto stopTime = std::chrono::steady_clock::now() - watch.asked;
    // Had no abort been asked, the noted time would be unset and the duration above meaningless,
    // so the test must stop here.
    ASSERT_TRUE(watch.abortAsked);
    EXPECT_EQ(p.blursBegun, 1);
    // Against the same blur whole on the same machine, in the same test: the
    // rows under way may end, the rest are left undone. A blur that ran to
    // its end would take about the whole time.
    const double stopped = std::chrono::duration<double>(stopTime).count();
    const double ranWhole = std::chrono::duration<double>(wholeTime).count();
    // If the whole blur takes 2 s, the job has to return within 1 s of the abort.
    EXPECT_LT(stopped, ranWhole / 2) << "stopped " << stopped << " s after the abort; the whole blur takes " << ranWhole
                                     << " s";
    EXPECT_TRUE(p.isAborted());
    EXPECT_FALSE(p.isRunning());
    EXPECT_TRUE(p.errorText().empty());
}

TEST(Processor, AbortDuringAWriteLeavesNoFile)
{
    // The abort arrives while the file is being written.
    class AbortingWriter : public Processor
    {
    public:
        // The hook comes ahead of the write, so writeImage() goes on with the abort already asked
        // for.
        void beforeWrite(Processor*, Image*, Magick::Image*, const std::string&) override { abort(); }
        void process(Image* image) override { writeImage(image, path); }
        std::string path;
    };
    TempDir dir;
    Image image(gradientImage(300, 300));
    AbortingWriter p;
    p.path = dir.file("out.png");
    p.run(&image);
    EXPECT_TRUE(p.isAborted());
    EXPECT_TRUE(p.errorText().empty());
    // Neither the target nor a temporary file may remain.
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}
