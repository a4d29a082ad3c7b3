// The editor's windows on the offscreen display: the mouse on the view, the
// keys, the clipboard, the text tool, saving (the file read back by a BMP
// reader of our own), and the way the send form opens the editor and the
// operator list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "app/AppController.h"
#include "base/Database.h"
#include "compose/ui/BitmapImage.h"
#include "compose/ui/BitmapView.h"
#include "compose/ui/ComposeWiring.h"
#include "compose/ui/OperatorForm.h"
#include "compose/ui/SendForm.h"
#include "editor/ui/EditorView.h"
#include "editor/ui/PaintForm.h"
#include "editor/ui/TextForm.h"
#include "mainwindow/MainWindow.h"
#include "base/EngineState.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

using editor::PaintForm;
using editor::TextForm;
using editor::Tool;
using sms::MonoBitmap;

namespace {

// Maps a picture cell to the view coordinate at the middle of that cell, cell * kZoom + kZoom / 2.
// With a zoom of 7, cell 2 gives 14 + 3 = 17, well inside the cell and clear of the grid lines on
// its edges.
int v(int cell) { return cell * editor::kZoom + editor::kZoom / 2; }

// Builds the event with both the local point and its global position, then delivers it with
// sendEvent. The view handles it before the call returns, so tests need neither a real pointer nor
// a turn of the event loop. `button` is the button that changed; `held` is the set that is down
// once the event has happened.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press at the first cell, moves through the others, a release at the last.
void stroke(QWidget* view, const QList<QPoint>& cells, Qt::MouseButton button = Qt::LeftButton)
{
    // A plain move comes first so the view knows where the pointer is before the press, as it
    // would under a real mouse. The moves then pass through every cell, the first one included,
    // with the button held.
    const QPoint first(v(cells.first().x()), v(cells.first().y()));
    sendMouse(view, QEvent::MouseMove, first, Qt::NoButton, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, first, button, button);
    for (const QPoint& c : cells)
        sendMouse(view, QEvent::MouseMove, QPoint(v(c.x()), v(c.y())), Qt::NoButton, button);
    const QPoint last(v(cells.last().x()), v(cells.last().y()));
    // The release reports no buttons held, which ends the stroke so the next stroke starts fresh.
    sendMouse(view, QEvent::MouseButtonRelease, last, button, Qt::NoButton);
}

// Builds a w x h bitmap with ink only at the listed pixels; tests compare whole pictures against
// it, so any stray ink fails the check.
MonoBitmap inkAt(std::initializer_list<std::pair<int, int>> pixels, int w, int h)
{
    MonoBitmap b(w, h);
    for (const auto& [x, y] : pixels)
        b.setPixel(x, y);
    return b;
}

// A reader for uncompressed 24- and 32-bit Windows bitmaps: the pixels as
// 0xRRGGBB, top row first; empty when the file is not such a bitmap.
struct Bmp {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    QList<quint32> pixels;
    // Pixels are stored row by row, so (x, y) is at y * width + x. An index out of range yields
    // the default. That default is above 0xFFFFFF, so no pixel read from a file can equal it, and
    // a bad coordinate fails the comparison instead of reading past the list.
    quint32 at(int x, int y) const { return pixels.value(y * width + x, 0xDEADBEEF); }
};

// Returns an empty Bmp (width 0) for a missing file, a short or foreign header, a size mismatch,
// an unsupported depth or compression, or pixel data running past the end. The callers' width
// asserts then fail plainly.
Bmp readBmp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    // Bytes are cast to quint8 first so that bytes above 0x7F are not sign-extended through char.
    // The two bytes are put together little-endian, as BMP stores them.
    auto u16 = [&](int o) { return quint32(quint8(d[o])) | quint32(quint8(d[o + 1])) << 8; };
    auto u32 = [&](int o) { return u16(o) | u16(o + 2) << 16; };
    // 54 bytes is the 14-byte file header plus the 40-byte info header. The size field at offset 2
    // must equal the real byte count, so a truncated file is refused here.
    if (d.size() < 54 || d.left(2) != "BM" || u32(2) != quint32(d.size()))
        return {};
    Bmp b;
    const quint32 offset = u32(10);
    b.width = int(qint32(u32(18)));
    // The height is signed. A negative height means the rows are stored top-down, so the sign is
    // kept for row order and the magnitude is used as the height.
    const qint32 rawHeight = qint32(u32(22));
    b.height = std::abs(rawHeight);
    b.bitsPerPixel = int(u16(28));
    const quint32 compression = u32(30);
    // The plane count must be 1. Only 24- or 32-bit pixels are read, with compression 0 (plain
    // RGB) or 3 (bit fields), since both keep one whole pixel in 3 or 4 bytes.
    if (u16(26) != 1 || (b.bitsPerPixel != 24 && b.bitsPerPixel != 32) || (compression != 0 && compression != 3))
        return {};
    // Each row is padded to a multiple of 4 bytes. For 72 pixels at 24 bits: 1728 bits, (1728 +
    // 31) / 32 = 54 words, 216 bytes. For 5 pixels: 120 bits, 151 / 32 = 4 words, 16 bytes rather
    // than 15.
    const int stride = ((b.width * b.bitsPerPixel + 31) / 32) * 4;
    // The sum is taken in 64 bits so that a large header value cannot overflow int and slip past
    // the bound check.
    if (qint64(offset) + qint64(stride) * b.height > d.size())
        return {};
    for (int y = 0; y < b.height; ++y) {
        const int row = rawHeight > 0 ? b.height - 1 - y : y; // bottom-up unless negative
        for (int x = 0; x < b.width; ++x) {
            const int o = int(offset) + row * stride + x * (b.bitsPerPixel / 8);
            // Bytes are stored blue, green, red. They are reassembled as 0xRRGGBB, and any fourth
            // byte of a 32-bit pixel is left out.
            b.pixels << (quint32(quint8(d[o + 2])) << 16 | quint32(quint8(d[o + 1])) << 8 | quint8(d[o]));
        }
    }
    return b;
}

// Each test gets a new paint form. `saveAnswers` scripts what the save dialog returns, and
// `handedBack` records every picture the form hands back, with its type.
struct Editor : ::testing::Test {
    std::unique_ptr<PaintForm> form;
    QStringList saveAnswers;
    QList<std::pair<int, MonoBitmap>> handedBack;

    void SetUp() override
    {
        // The shared prompt is reset so that each test's count() checks start from zero.
        testenv::prompt().reset();
        open(3, {});
    }
    // Replaces any earlier form: the unique_ptr deletes it, so a test can call this again for a
    // new start. Type 3 gives a 72 x 14 picture and type 4 a 72 x 28 one. The file answerer
    // returns the first scripted answer, or an empty string when none is queued, which the save
    // path treats as a cancelled dialog.
    void open(int picType, const MonoBitmap& picture)
    {
        form = std::make_unique<PaintForm>(testenv::prompt(), testenv::windows());
        form->load(picType, picture);
        form->setHandBack([this](int type, const MonoBitmap& b) { handedBack.append({type, b}); });
        testenv::windows().setFileAnswerer(
            [this](const ScriptedWindowServices::FileAsked&) { return saveAnswers.value(0); });
        form->show();
        // Waits until the window is on screen so that grabs and focus work. A failure here returns
        // only from open(), so the test goes on and fails on its next check.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void activate()
    {
        // Key tests send to QApplication::focusWidget(), which is only set while the form is the
        // active window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QWidget* view() const { return form->picView(); }
    const MonoBitmap& picture() const { return form->model().picture(); }
};

} // namespace

TEST_F(Editor, TheWindowShowsTheViewTheToolsAndTheButtonsWithTheirNames)
{
    EXPECT_EQ(form->objectName(), "frmPaint");
    EXPECT_EQ(form->windowTitle(), "Edit Picture");
    // The sizes fit 7 pixels per cell plus one closing grid line: 72 * 7 + 1 = 505, 14 * 7 + 1 =
    // 99, and 28 * 7 + 1 = 197 for type 4.
    EXPECT_EQ(view()->size(), QSize(505, 99));
    EXPECT_EQ(form->picActual()->bitmap().height(), 14);
    open(4, {});
    EXPECT_EQ(view()->size(), QSize(505, 197));
    EXPECT_EQ(form->picActual()->bitmap().height(), 28);

    EXPECT_TRUE(form->optTool(Tool::Pencil)->isChecked());
    EXPECT_FALSE(form->cmdUndo()->isEnabled());
    EXPECT_FALSE(form->picPaste()->isVisible());
    EXPECT_TRUE(form->optPaste(editor::PasteMode::Merged)->isChecked());
    EXPECT_EQ(form->optTool(Tool::FilledEllipse)->toolTip(), "Filled Circle");
    EXPECT_EQ(form->cmdUndo()->toolTip(), "Undo (Ctrl-Z)");
    EXPECT_EQ(form->cmdFlipHorizontal()->toolTip(), "Flip Selection Horizontally");
    EXPECT_EQ(form->cmdExit()->text(), "Cancel");
    // No tool has the value 5, and the tab walk below skips from optTool4 to optTool6 for the same
    // reason.
    EXPECT_EQ(form->optTool(Tool(5)), nullptr) << "there is no tool 5";

    // A tool or paste button checked without a click (a screen reader's
    // toggle, the program) chooses as a click does.
    form->optTool(Tool::Box)->setChecked(true);
    // Checking a button in code switches the model's tool, and the group unchecks the old one; the
    // model does not depend on a click.
    EXPECT_EQ(form->model().tool(), Tool::Box);
    EXPECT_FALSE(form->optTool(Tool::Pencil)->isChecked());
    form->optTool(Tool::Select)->setChecked(true);
    form->optPaste(editor::PasteMode::Over)->setChecked(true);
    EXPECT_EQ(form->model().pasteMode(), editor::PasteMode::Over);
    form->optPaste(editor::PasteMode::Merged)->setChecked(true);
    form->optTool(Tool::Pencil)->setChecked(true);
    EXPECT_EQ(form->model().tool(), Tool::Pencil);

    // OK is the default button (Enter); no other button takes Enter over
    // when it has the focus.
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_EQ(b->isDefault() || b->autoDefault(), b == form->cmdOK()) << b->objectName().toStdString();

    const QRegularExpression control("^(opt|cmd|pic)");
    int checked = 0;
    // Every control whose name starts with opt, cmd or pic must have an accessible name, apart
    // from the two containers.
    for (QWidget* c : form->findChildren<QWidget*>(control)) {
        if (c->objectName() == "picPaste" || c->objectName() == "picFrame")
            continue; // containers
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << c->objectName().toStdString();
        ++checked;
    }
    // The count pins the set of named controls, 28 in all; the 9 tools are the optTool0–4 and 6–9
    // buttons seen in the tab walk.
    EXPECT_EQ(checked, 9 + 2 + 15 + 2);

    // The tab chain runs tools, view, commands (Undo is still disabled),
    // OK, Cancel.
    activate();
    form->optTool(Tool::Select)->setFocus();
    QStringList walked;
    // Records the focused control's name before each Tab. Thirteen steps run from the Select
    // button (optTool0) through the tools and the view to the first commands; the disabled Undo is
    // left out.
    for (int i = 0; i < 13; ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked.join(' ').toStdString(), QStringList({"optTool0", "optTool1", "optTool2", "optTool3", "optTool4", "optTool6",
                                   "optTool7", "optTool8", "optTool9", "picView", "cmdPaste", "cmdCopy",
                                   "cmdCut"}).join(' ').toStdString());
}

TEST_F(Editor, TheMouseDrawsOnTheViewAndTheActualSizePictureFollows)
{
    // Pencil is the default tool, so the stroke inks exactly the four cells it passes.
    stroke(view(), {{2, 3}, {3, 3}, {4, 3}, {5, 4}});
    EXPECT_EQ(picture(), inkAt({{2, 3}, {3, 3}, {4, 3}, {5, 4}}, 72, 14));
    EXPECT_EQ(form->picActual()->bitmap(), picture());
    // The labels give the last cell one-based: cell (5, 4) reads 6 and 5.
    EXPECT_EQ(form->lblX()->text(), "6");
    EXPECT_EQ(form->lblY()->text(), "5");
    EXPECT_TRUE(form->cmdUndo()->isEnabled());

    // The right button draws paper.
    stroke(view(), {{3, 3}, {4, 3}}, Qt::RightButton);
    // The right button puts paper on (3, 3) and (4, 3) and leaves the other ink alone.
    EXPECT_EQ(picture(), inkAt({{2, 3}, {5, 4}}, 72, 14));

    // The view paints each ink pixel inside its cell, between grid lines.
    const QImage shot = view()->grab().toImage();
    // With 7-pixel cells, cell (2, 3) covers x 14–20 and y 21–27. Its centre and an inner corner
    // point are ink, x 14 is a grid line, and cell (3, 3) was erased, so it shows paper.
    EXPECT_EQ(shot.pixelColor(2 * 7 + 3, 3 * 7 + 3), editor::viewInkColour());
    EXPECT_EQ(shot.pixelColor(2 * 7 + 1, 3 * 7 + 6), editor::viewInkColour());
    EXPECT_EQ(shot.pixelColor(2 * 7, 3 * 7 + 3), editor::viewGridColour());
    EXPECT_EQ(shot.pixelColor(3 * 7 + 3, 3 * 7 + 3), editor::viewPaperColour());

    // A rectangle from the Box tool, then the button goes back to Undo.
    QTest::mouseClick(form->optTool(Tool::Box), Qt::LeftButton);
    // The Box tool inks only the outline between its corners (10, 2) and (14, 6), so the centre
    // (12, 4) stays empty. One Undo takes back the whole box.
    stroke(view(), {{10, 2}, {12, 4}, {14, 6}});
    EXPECT_TRUE(picture().pixel(10, 2));
    EXPECT_TRUE(picture().pixel(14, 6));
    EXPECT_FALSE(picture().pixel(12, 4));
    QTest::mouseClick(form->cmdUndo(), Qt::LeftButton);
    EXPECT_FALSE(picture().pixel(10, 2));

    // The select tool: a marquee, then a pasted selection is dragged with
    // the size-all pointer.
    QTest::mouseClick(form->optTool(Tool::Select), Qt::LeftButton);
    // Choosing Select shows the paste-mode panel and starts timer1.
    EXPECT_TRUE(form->picPaste()->isVisible());
    EXPECT_TRUE(form->timer1()->isActive());
    // The 2 x 2 clip floats at the top-left. Hovering cell (1, 0), inside it, shows the size-all
    // pointer used for dragging.
    form->model().paste(inkAt({{0, 0}, {1, 1}}, 2, 2));
    sendMouse(view(), QEvent::MouseMove, QPoint(v(1), v(0)), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view()->cursor().shape(), Qt::SizeAllCursor);
    // The drag runs from (1, 1) to (31, 11), a shift of (30, 10), so the clip's ink at (0, 0) and
    // (1, 1) lands on (30, 10) and (31, 11).
    stroke(view(), {{1, 1}, {20, 5}, {31, 11}});
    EXPECT_TRUE(picture().pixel(30, 10));
    EXPECT_TRUE(picture().pixel(31, 11));
    EXPECT_EQ(form->picActual()->bitmap(), picture());
}

TEST_F(Editor, TheKeysActWhereverTheFocusIs)
{
    open(4, inkAt({{0, 0}, {5, 5}}, 72, 28));
    activate();
    // The focus is on a button, yet the arrow keys still shift the picture, as the test's name
    // says.
    form->cmdSave()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    // Left wraps round: (0, 0) goes to (71, 0) and (5, 5) goes to (4, 5).
    EXPECT_EQ(picture(), inkAt({{71, 0}, {4, 5}}, 72, 28));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(picture(), inkAt({{71, 1}, {4, 6}}, 72, 28));
    // Ctrl-Z takes back only the Down. Right then restores the start, and Up then Down wraps
    // through row 27 and back, ending where the picture began.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(picture(), inkAt({{0, 0}, {5, 5}}, 72, 28));

    // Delete with no marquee clears the top-left pixel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    // With no marquee, Delete clears the single pixel (0, 0).
    EXPECT_EQ(picture(), inkAt({{5, 5}}, 72, 28));

    // Every button gives the focus back to the view.
    QTest::mouseClick(form->cmdInverse(), Qt::LeftButton);
    // Two inversions restore the picture, so only the focus is being checked, and it is back on
    // the view.
    QTest::mouseClick(form->cmdInverse(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), view());

    // Esc takes a pasted selection off and leaves the window open.
    form->model().paste(inkAt({{1, 1}}, 3, 3));
    EXPECT_TRUE(picture().pixel(1, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(picture().pixel(1, 1));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Editor, CopyCutAndPasteGoThroughTheClipboard)
{
    open(3, inkAt({{1, 1}, {2, 1}, {3, 2}}, 72, 14));
    QTest::mouseClick(form->optTool(Tool::Select), Qt::LeftButton);
    // The marquee from (1, 1) to (3, 2) is 3 x 2 cells, which is the clipboard image's size.
    stroke(view(), {{1, 1}, {3, 2}});
    QTest::mouseClick(form->cmdCopy(), Qt::LeftButton);
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(3, 2));
    // Pixel (0, 0) is picture (1, 1), ink; (2, 1) is picture (3, 2), ink; and (0, 1) is picture
    // (1, 2), paper. The mask drops alpha so only the colour is compared.
    EXPECT_EQ(copied.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(copied.pixel(2, 1) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(copied.pixel(0, 1) & 0xFFFFFF, 0xE0FFEEu) << "paper as the paper colour";

    QTest::mouseClick(form->cmdCut(), Qt::LeftButton);
    // All three ink pixels were inside the marquee, so after the cut the picture has none.
    EXPECT_EQ(picture().inkCount(), 0);

    // The clipboard picture is thresholded: black and dark red are ink;
    // white, light green and see-through pixels are paper.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(0x80, 0, 0));
    image.setPixel(2, 0, qRgb(0xFF, 0xFF, 0xFF));
    image.setPixel(3, 0, qRgb(0x40, 0xA0, 0x40));
    image.setPixel(0, 1, qRgba(0, 0, 0, 0));
    QApplication::clipboard()->setImage(image);
    QTest::mouseClick(form->cmdPaste(), Qt::LeftButton);
    // A pasted picture floats at the top-left and switches the tool to Select. The clip holds ink
    // only for the black and dark red pixels.
    EXPECT_TRUE(form->model().floating());
    EXPECT_TRUE(form->optTool(Tool::Select)->isChecked());
    EXPECT_EQ(form->model().clip(), inkAt({{0, 0}, {1, 0}}, 4, 2));
    EXPECT_EQ(picture(), inkAt({{0, 0}, {1, 0}}, 72, 14));

    // Text on the clipboard is no picture: nothing happens.
    form->model().escape();
    QApplication::clipboard()->setText("not a picture");
    QTest::mouseClick(form->cmdPaste(), Qt::LeftButton);
    EXPECT_FALSE(form->model().floating());
    EXPECT_EQ(picture().inkCount(), 0);

    // A huge picture is read from its top-left 1000 x 1000 only.
    QImage huge(3000, 1200, QImage::Format_RGB32);
    huge.fill(Qt::white);
    huge.setPixel(5, 5, qRgb(0, 0, 0));
    // A 3000 x 1200 image is cut to its top-left 1000 x 1000; the single black pixel at (5, 5)
    // lies inside that part and survives.
    const MonoBitmap taken = editor::monoFromPastedImage(huge);
    EXPECT_EQ(taken.width(), 1000);
    EXPECT_EQ(taken.height(), 1000);
    EXPECT_EQ(taken.inkCount(), 1);
}

TEST_F(Editor, TheTextToolPlacesTheInkOfItsTextAsAFloatingSelection)
{
    QTest::mouseClick(form->optTool(Tool::Text), Qt::LeftButton);
    TextForm* text = form->textTool();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->isModal());
    EXPECT_EQ(text->windowTitle(), "Enter Text ...");
    // 31 sizes, from index 0 to index 30, the last being 72; size 8 is chosen on opening.
    EXPECT_EQ(text->cmbFontSize()->count(), 31);
    EXPECT_EQ(text->cmbFontSize()->currentText(), "8");
    EXPECT_EQ(text->cmbFontSize()->itemText(30), "72");
    // The pixel sizes seen here fit point sizes at 96 dots per inch: 8 gives 10.67, rounded to 11;
    // 20 gives 26.67, rounded to 27; 24 gives 32.
    EXPECT_EQ(text->chosenFont().pixelSize(), 11);
    EXPECT_GT(text->cmbFonts()->count(), 0);
    // The preview has the picture's own size, 72 x 14.
    EXPECT_EQ(text->rendered().width(), 72);
    EXPECT_EQ(text->rendered().height(), 14);
    EXPECT_TRUE(text->cmdOK()->isDefault());
    // The window's focus is in the text box: typing goes there and the
    // font stays.
    const QString face = text->cmbFonts()->currentText();
    ASSERT_EQ(text->focusWidget(), text->txtText());

    // Typing repaints the preview; blanks around the text are trimmed.
    QTest::keyClicks(text->focusWidget(), "  Hi  ");
    // Blanks stay in the box while typing; they are trimmed only when OK is pressed.
    EXPECT_EQ(text->txtText()->text(), "  Hi  ");
    EXPECT_EQ(text->cmbFonts()->currentText(), face);
    const int plain = text->rendered().inkCount();
    EXPECT_GT(plain, 0);
    EXPECT_EQ(text->picText()->bitmap(), text->rendered());
    text->chkBold()->setChecked(true);
    // Bold must draw more ink than the plain text. It is turned off again so that the ink count
    // placed by OK matches `plain`.
    EXPECT_GT(text->rendered().inkCount(), plain);
    text->chkBold()->setChecked(false);
    QTest::mouseClick(text->cmdOK(), Qt::LeftButton);
    EXPECT_EQ(text->txtText()->text(), "Hi");
    EXPECT_TRUE(form->model().floating());
    EXPECT_TRUE(form->optTool(Tool::Select)->isChecked());
    EXPECT_TRUE(form->picPaste()->isVisible());
    const MonoBitmap clip = form->model().clip();
    EXPECT_EQ(clip.inkCount(), plain);
    // The floating shape is measured in view pixels, so its width is the clip's width times the
    // zoom.
    EXPECT_EQ(form->model().shape().width, clip.width() * editor::kZoom);
    // The box is tight: ink touches each of its sides.
    sms::PixelArea box;
    ASSERT_TRUE(sms::inkArea(clip, &box));
    EXPECT_EQ(box, (sms::PixelArea{0, 0, clip.width() - 1, clip.height() - 1}));
    // The text form is deleted later rather than at once, so posted deletes are run before
    // checking that the editor has dropped it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->textTool(), nullptr);

    // An "I" in a large size: the box is the stem, not the letter's cell.
    const MonoBitmap before = picture();
    form->chooseTool(Tool::Text);
    text = form->textTool();
    ASSERT_NE(text, nullptr);
    text->cmbFontSize()->setCurrentText("20");
    text->txtText()->setText("I");
    const QFont f = text->chosenFont();
    EXPECT_EQ(f.pixelSize(), 27);
    QTest::mouseClick(text->cmdOK(), Qt::LeftButton);
    // The clip is cropped to the ink, so for "I" it is narrower than the letter's advance and
    // shorter than the line.
    EXPECT_LT(form->model().clip().width(), QFontMetrics(f).horizontalAdvance(QLatin1Char('I')));
    EXPECT_LT(form->model().clip().height(), QFontMetrics(f).height());

    // Blanks only, or Cancel: nothing is placed.
    form->model().escape();
    EXPECT_EQ(picture(), before);
    form->chooseTool(Tool::Text);
    text = form->textTool();
    ASSERT_NE(text, nullptr);
    text->txtText()->setText("   ");
    QTest::mouseClick(text->cmdOK(), Qt::LeftButton);
    EXPECT_FALSE(form->model().floating());
    EXPECT_EQ(picture(), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A click on the view with the text tool opens it again.
    sendMouse(view(), QEvent::MouseButtonPress, QPoint(v(4), v(4)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return form->textTool() != nullptr; }));
    form->textTool()->txtText()->setText("X");
    QTest::mouseClick(form->textTool()->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(form->model().floating());
}

TEST(TextTool, SizesAreReadAsTheirLeadingNumberAndBadOnesKeepTheLastSize)
{
    // Blanks anywhere in the text are dropped (" 1 2 " reads 12), a decimal part is kept, and text
    // with no leading number, or no text at all, reads 0.
    EXPECT_EQ(TextForm::sizeValue("8"), 8);
    EXPECT_EQ(TextForm::sizeValue(" 1 2 "), 12);
    EXPECT_EQ(TextForm::sizeValue("10.5pt"), 10.5);
    EXPECT_EQ(TextForm::sizeValue("pt10"), 0);
    EXPECT_EQ(TextForm::sizeValue(""), 0);

    TextForm text(72, 28);
    text.cmbFontSize()->setCurrentText("24");
    // Size 24 gives 32 pixels. The text "abc" and the size 0 read as no size, so 32 is kept each
    // time.
    EXPECT_EQ(text.chosenFont().pixelSize(), 32);
    text.cmbFontSize()->setCurrentText("abc");
    EXPECT_EQ(text.chosenFont().pixelSize(), 32);
    text.cmbFontSize()->setCurrentText("0");
    EXPECT_EQ(text.chosenFont().pixelSize(), 32);

    // Rendering keeps only exact ink: a black pen on paper without
    // smoothing leaves no in-between shades, so the ink equals the black
    // pixels of the same drawing.
    QFont f = text.chosenFont();
    // The reference is drawn on the same paper, with a black pen and no smoothing, into a 4000 x
    // 4000 box. Only the 72 x 28 image limits it, as the renderer's own size does.
    const MonoBitmap r = TextForm::renderText("Wq@", f, 72, 28);
    QImage image(72, 28, QImage::Format_RGB32);
    image.fill(compose::paperColour());
    {
        QPainter p(&image);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, "Wq@");
    }
    int black = 0, other = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 72; ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == 0)
                ++black;
            else if (c != (compose::paperColour().rgb() & 0xFFFFFF))
                ++other;
        }
    // At least 20 black pixels make the comparison meaningful; any colour that is neither black
    // nor paper would show smoothing.
    EXPECT_GT(black, 20);
    EXPECT_EQ(other, 0) << "no grey pixels";
    EXPECT_EQ(r.inkCount(), black);
}

TEST_F(Editor, SaveWritesABitmapFileAndReportsWhatFails)
{
    open(3, inkAt({{0, 0}, {71, 13}, {10, 5}}, 72, 14));
    const QString dir = testenv::newDir("save");
    const QString path = dir + "/logo.bmp";

    saveAnswers = {QString()};
    // An empty answer is a cancelled dialog: nothing is written and nothing is shown.
    form->save();
    EXPECT_EQ(testenv::prompt().count(), 0);

    saveAnswers = {path};
    form->save();
    EXPECT_EQ(testenv::prompt().count(), 0);
    const Bmp bmp = readBmp(path);
    ASSERT_EQ(bmp.width, 72);
    ASSERT_EQ(bmp.height, 14);
    EXPECT_TRUE(bmp.bitsPerPixel == 24 || bmp.bitsPerPixel == 32);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 72; ++x)
            ASSERT_EQ(bmp.at(x, y), picture().pixel(x, y) ? 0x000000u : 0xE0FFEEu) << x << "," << y;

    // An existing file: No keeps it, Yes replaces it.
    QTest::mouseClick(form->cmdInverse(), Qt::LeftButton);
    testenv::prompt().queue(UserPrompt::Answer::No);
    form->save();
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown().last().title, "File Exists");
    EXPECT_EQ(testenv::prompt().shown().last().text, "Overwrite existing file?");
    EXPECT_EQ(readBmp(path).at(1, 0), 0xE0FFEEu);
    testenv::prompt().queue(UserPrompt::Answer::Yes);
    // This second save asks again, so the question count reaches 2; the Yes makes the file show
    // the inverted pixel.
    form->save();
    EXPECT_EQ(readBmp(path).at(1, 0), 0x000000u);

    // A file that cannot be written is reported.
    saveAnswers = {dir + "/no-such-folder/logo.bmp"};
    form->save();
    // The third question is the error. The missing folder means there is no existing file, so no
    // overwrite question comes first.
    ASSERT_EQ(testenv::prompt().count(), 3);
    EXPECT_EQ(testenv::prompt().shown().last().title, "Error");
    EXPECT_EQ(testenv::prompt().shown().last().text, "Unable to save picture");
    EXPECT_EQ(testenv::prompt().shown().last().icon, UserPrompt::Icon::Critical);
}

TEST_F(Editor, ClearAllAsksFirstAndCannotBeUndone)
{
    open(3, inkAt({{4, 4}}, 72, 14));
    // The stroke adds a second ink pixel beside the loaded one, which is why 2 pixels remain after
    // No.
    stroke(view(), {{6, 6}});
    testenv::prompt().queue(UserPrompt::Answer::No);
    QTest::mouseClick(form->cmdClear(), Qt::LeftButton);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Clear All");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Confirm clear picture?");
    // It cannot be undone: Enter answers No.
    EXPECT_EQ(testenv::prompt().shown()[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);
    EXPECT_EQ(picture().inkCount(), 2);
    testenv::prompt().queue(UserPrompt::Answer::Yes);
    QTest::mouseClick(form->cmdClear(), Qt::LeftButton);
    EXPECT_EQ(picture().inkCount(), 0);
    // Once cleared, Undo is disabled, so the clear cannot be taken back.
    EXPECT_FALSE(form->cmdUndo()->isEnabled());
}

TEST_F(Editor, OkHandsThePictureBackAndCancelDoesNot)
{
    open(4, {});
    stroke(view(), {{1, 1}, {2, 1}});
    // cmdExit, shown as Cancel, closes without handing anything back.
    QTest::mouseClick(form->cmdExit(), Qt::LeftButton);
    EXPECT_TRUE(handedBack.isEmpty());
    open(4, {});
    stroke(view(), {{1, 1}, {2, 1}});
    QTest::mouseClick(form->cmdOK(), Qt::LeftButton);
    ASSERT_EQ(handedBack.size(), 1);
    EXPECT_EQ(handedBack[0].first, 4);
    EXPECT_EQ(handedBack[0].second, inkAt({{1, 1}, {2, 1}}, 72, 28));
    EXPECT_FALSE(form->isVisible());

    // The keys of every dialog: Esc with nothing pasted cancels, Enter is OK.
    open(4, {});
    activate();
    stroke(view(), {{1, 1}, {2, 1}});
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Esc goes to whichever control has the focus; with nothing pasted it rejects the dialog and
    // hands nothing back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(handedBack.size(), 1);
    open(4, {});
    activate();
    stroke(view(), {{3, 1}});
    form->cmdSave()->setFocus();
    // Enter on the Save button triggers OK, because Save is neither default nor auto-default.
    QTest::keyClick(form->cmdSave(), Qt::Key_Return);
    ASSERT_EQ(handedBack.size(), 2);
    EXPECT_EQ(handedBack[1].second, inkAt({{3, 1}}, 72, 28));
    EXPECT_FALSE(form->isVisible());
}

// Esc ends a line first; with nothing left to end it, or when the window is
// closed, the editor's picture is thrown away only when the person agrees
// (No is the default), and an unchanged picture closes at once.
TEST_F(Editor, EscAsksBeforeThrowingAChangedPictureAway)
{
    ScriptedPrompt& prompt = testenv::prompt();
    activate();
    QTest::mouseClick(form->optTool(Tool::Line), Qt::LeftButton);
    stroke(view(), {{1, 1}});
    // The Line tool takes two clicks, the start and then the end, so a line is in progress before
    // the first Esc.
    stroke(view(), {{5, 1}});
    const MonoBitmap drawn = picture();
    ASSERT_GT(drawn.inkCount(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "the first Esc ends the line";
    EXPECT_EQ(prompt.count(), 0);
    prompt.queue(UserPrompt::Answer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.shown()[0].text, "Discard the changes to the picture?");
    EXPECT_EQ(prompt.shown()[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(picture(), drawn);
    // After No, the keyboard is back on the view, ready for the next Esc.
    EXPECT_EQ(QApplication::focusWidget(), view());
    prompt.queue(UserPrompt::Answer::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(prompt.count(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(handedBack.isEmpty());

    // Drawn and taken back: nothing to lose, nothing asked.
    open(3, inkAt({{2, 2}}, 72, 14));
    activate();
    stroke(view(), {{6, 6}});
    // Undoing the only change leaves the picture equal to what was loaded, so Esc closes without
    // asking and the count stays 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prompt.count(), 2);

    // The title bar's close sends the same close event as this; OK never asks.
    open(3, {});
    stroke(view(), {{6, 6}});
    prompt.queue(UserPrompt::Answer::No);
    // close() sends the same close event as the title bar, so the same question is asked and No
    // keeps the window open.
    form->close();
    ASSERT_EQ(prompt.count(), 3);
    EXPECT_EQ(prompt.shown()[2].text, "Discard the changes to the picture?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(picture(), inkAt({{6, 6}}, 72, 14));
    prompt.queue(UserPrompt::Answer::Yes);
    form->close();
    EXPECT_EQ(prompt.count(), 4);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(handedBack.isEmpty());
    open(3, {});
    // A form with no changes closes at once with no question.
    form->close();
    EXPECT_FALSE(form->isVisible());
    open(3, {});
    stroke(view(), {{6, 6}});
    QTest::mouseClick(form->cmdOK(), Qt::LeftButton);
    EXPECT_EQ(handedBack.size(), 1);
    EXPECT_FALSE(form->isVisible());
    // OK hands the picture back without asking, so the count is still 4.
    EXPECT_EQ(prompt.count(), 4);
}

// ------------------------------------------------------------ operator list

TEST(OperatorForm, OpensOnTheCurrentCodeAndOkStoresTheChosenOne)
{
    testenv::FreshDb fresh;
    testenv::prompt().reset();
    QString opCode = "26209";
    // The code is passed in as a variable, and OK writes the chosen code back into it. It must
    // open on the country and operator of the given code, showing that operator's first code.
    compose::OperatorForm dialog(fresh.db(), testenv::prompt(), opCode);
    EXPECT_EQ(dialog.objectName(), "frmOperator");
    EXPECT_EQ(dialog.windowTitle(), "Mobile Operators");
    EXPECT_EQ(dialog.cboCountry()->currentText(), "Germany");
    EXPECT_EQ(dialog.cboOperator()->currentText(), "1&1");
    EXPECT_EQ(dialog.txtOpCode()->text(), "26202") << "the first row of that operator";
    EXPECT_EQ(dialog.cboCountry()->accessibleName(), "Country");
    EXPECT_EQ(dialog.txtOpCode()->accessibleName(), "Operator Code");
    EXPECT_TRUE(dialog.cmdOK()->isDefault());
    EXPECT_EQ(dialog.cmdExit()->text(), "Exit");

    // Another country: its first operator, that operator's code.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int albania = dialog.cboCountry()->findText("Albania");
    ASSERT_GE(albania, 0);
    dialog.cboCountry()->setCurrentIndex(albania);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
    // signal is raised here as a person's pick would raise it.
    emit dialog.cboCountry()->activated(albania);
    EXPECT_EQ(dialog.cboOperator()->currentText(), "Albania Mobile Communications (AMC)");
    EXPECT_EQ(dialog.txtOpCode()->text(), "27601");
    dialog.cboOperator()->setCurrentIndex(1);
    emit dialog.cboOperator()->activated(1);
    EXPECT_EQ(dialog.txtOpCode()->text(), "27602");

    // A blank code is refused; a typed one is taken as it stands.
    dialog.txtOpCode()->setText("   ");
    // An all-blank code is refused with a warning, the dialog stays open and the caller's code is
    // unchanged.
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Operator code cannot be blank");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(opCode, "26209");
    dialog.txtOpCode()->setText(" 12345 ");
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    // Spaces around a typed code are dropped before it is stored.
    EXPECT_EQ(opCode, "12345");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(OperatorForm, AnUnknownCodeShowsTheFirstEntriesAndExitKeepsIt)
{
    testenv::FreshDb fresh;
    testenv::prompt().reset();
    QString opCode = "00000";
    compose::OperatorForm dialog(fresh.db(), testenv::prompt(), opCode);
    // A code found in no row leaves the first country selected, with its first operator's code.
    EXPECT_EQ(dialog.cboCountry()->currentIndex(), 0);
    EXPECT_EQ(dialog.cboCountry()->currentText(), "Afghanistan");
    EXPECT_EQ(dialog.txtOpCode()->text(), "41201");
    dialog.show();
    QTest::mouseClick(dialog.cmdExit(), Qt::LeftButton);
    EXPECT_EQ(opCode, "00000");

    // An empty table: empty lists, and OK warns.
    ASSERT_TRUE(fresh.db().exec("DELETE FROM tboperators"));
    compose::OperatorForm empty(fresh.db(), testenv::prompt(), opCode);
    EXPECT_EQ(empty.cboCountry()->count(), 0);
    EXPECT_EQ(empty.cboOperator()->count(), 0);
    EXPECT_TRUE(empty.txtOpCode()->text().isEmpty());
    // confirm() is what OK runs; on empty lists it warns as for a blank code and leaves the
    // caller's code alone.
    empty.confirm();
    EXPECT_TRUE(testenv::prompt().sawText("Operator code cannot be blank"));
    EXPECT_EQ(opCode, "00000");
}

// ----------------------------------------------------------------- wiring

namespace {

// Runs the whole controller on a new database. The scheduler is stopped so that no timed work runs
// during a test.
struct Wired : ::testing::Test {
    testenv::FreshDb fresh;
    std::unique_ptr<AppController> app;

    void SetUp() override
    {
        testenv::prompt().reset();
        app = std::make_unique<AppController>(fresh.db(), nullptr, testenv::prompt(), testenv::windows());
        app->load(false);
        app->scheduler().stop();
    }
    void TearDown() override
    {
        // Send forms and editors left open are deleted before the controller is released, so none
        // outlives what they were created with.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSendSMS" || w->objectName() == "frmPaint")
                delete w;
        app->release();
    }
    SendForm* newForm()
    {
        // Send forms are opened through the opener attached to the main window; without one there
        // is no form to test.
        SendFormOpener* opener = SendFormOpener::of(*app->window());
        return opener ? opener->newMessage() : nullptr;
    }
    PaintForm* openEditor()
    {
        // Posted deletes are run first so that editors already closed are gone from the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PaintForm* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PaintForm*>(w); p && p->isVisible())
                found = found ? nullptr : p; // exactly one
        return found;
    }
};

} // namespace

TEST_F(Wired, TheSendFormsEditButtonsOpenTheEditorOnItsBitmapAndOkHandsItBack)
{
    SendForm* form = newForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->cmdLogoEdit()->isEnabled());
    EXPECT_TRUE(form->cmdOperatorCodes()->isEnabled());
    form->chooseKind(compose::KindLogo);
    QTest::mouseClick(form->cmdLogoEdit(), Qt::LeftButton);
    PaintForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // The editor belongs to the main window and is not modal, so the send form can still be used.
    EXPECT_EQ(editor->parentWidget(), app->window());
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->model().picType(), 3);
    EXPECT_EQ(editor->model().height(), 14);
    stroke(editor->picView(), {{3, 3}});
    // Drawing alone loads nothing into the form; only OK hands the logo back.
    EXPECT_FALSE(form->logoLoaded());
    QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
    EXPECT_EQ(form->logoBitmap(), inkAt({{3, 3}}, 72, 14));
    EXPECT_TRUE(form->logoLoaded());
    // The keyboard is back in the send form, not in the main window.
    EXPECT_TRUE(testenv::waitUntil([&] { return QApplication::activeWindow() == form; }, 20000));

    // Opened again, the editor starts from the form's logo.
    QTest::mouseClick(form->cmdLogoEdit(), Qt::LeftButton);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().picture(), inkAt({{3, 3}}, 72, 14));
    QTest::mouseClick(editor->cmdExit(), Qt::LeftButton);

    // The picture; opening again replaces an open editor; Cancel hands
    // nothing back.
    form->chooseKind(compose::KindPicture);
    QTest::mouseClick(form->cmdPictureEdit(), Qt::LeftButton);
    // The second click replaces the first editor, so exactly one visible editor is found.
    QTest::mouseClick(form->cmdPictureEdit(), Qt::LeftButton);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().height(), 28);
    stroke(editor->picView(), {{70, 27}});
    QTest::mouseClick(editor->cmdExit(), Qt::LeftButton);
    EXPECT_FALSE(form->pictureLoaded());
    // Cancel leaves the picture empty, and the logo from the first edit is unchanged.
    EXPECT_EQ(form->pictureBitmap().inkCount(), 0);
    EXPECT_EQ(form->logoBitmap(), inkAt({{3, 3}}, 72, 14));
}

TEST_F(Wired, AnEditorWhoseSendFormClosedHandsNothingBack)
{
    SendForm* form = newForm();
    ASSERT_NE(form, nullptr);
    form->chooseKind(compose::KindPicture);
    QTest::mouseClick(form->cmdPictureEdit(), Qt::LeftButton);
    PaintForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QPointer<SendForm> gone(form);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form may already have been deleted when it closed; in that case data() is null and the
    // delete does nothing.
    delete gone.data();
    ASSERT_TRUE(gone.isNull());
    stroke(editor->picView(), {{1, 1}});
    // OK must close the editor even though the form it would hand the picture to no longer exists.
    QTest::mouseClick(editor->cmdOK(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(Wired, ViewListOpensTheOperatorListAndItsChoiceFillsTheCode)
{
    SendForm* form = newForm();
    ASSERT_NE(form, nullptr);
    form->chooseKind(compose::KindLogo);
    bool seen = false;
    // Stands in for running a dialog modally: for the operator list it types a code and presses
    // OK, and any other dialog is returned untouched.
    testenv::windows().setModalRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<compose::OperatorForm*>(&d);
        if (!dialog)
            return d.result();
        seen = true;
        dialog->show();
        dialog->txtOpCode()->setText("23415");
        QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(form->cmdOperatorCodes(), Qt::LeftButton);
    EXPECT_TRUE(seen);
    // The chosen code reaches both the program's stored state and the send form's code box.
    EXPECT_EQ(app->state().sOpCode, "23415");
    EXPECT_EQ(form->txtOperatorCode()->text(), "23415");
}
