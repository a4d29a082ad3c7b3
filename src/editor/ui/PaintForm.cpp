/*
 * Builds and runs the non-modal picture editor window. buildControls lays out the tool buttons,
 * the paste choice, the EditorView, the actual-size preview and the command buttons, and
 * addShortcuts sends window-wide keys to the same actions. Most actions call one EditorModel
 * method and then done(), which redraws every control from the model and puts the focus back on
 * the view, so the model holds the state and the widgets only mirror it. load replaces the
 * picture, records it in opened_ for the discard question, and swaps in a preview of the new size.
 * OK calls the hand-back and accepts; Esc and closing the window go through closeEvent.
 */
#include "editor/ui/PaintForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/AppPaths.h"
#include "base/UserPrompt.h"
#include "compose/ui/BitmapImage.h"
#include "compose/ui/BitmapView.h"
#include "controls/WindowServices.h"
#include "editor/ui/EditorIcons.h"
#include "editor/ui/EditorView.h"
#include "editor/ui/TextForm.h"

namespace editor {

namespace {

// The part of a pasted picture that is read.
constexpr int kMaxPasteSide = 1000;

// One tool button: the model's tool it selects, the name passed to editorIcon, and the text used
// as both tooltip and accessible name.
struct ToolInfo {
    Tool tool;
    const char* icon;
    const char* tip;
};

// The order here is the button order: buildControls places them two to a row, so Select and Text
// share the first row and Filled Circle sits alone on the fifth; it is also the Tab order of the
// tools.
const ToolInfo kTools[] = {
    {Tool::Select, "select", "Select"},  {Tool::Text, "text", "Text"},
    {Tool::Pencil, "draw", "Draw"},      {Tool::Fill, "paint", "Paint"},
    {Tool::Line, "line", "Line"},        {Tool::Box, "box", "Box"},
    {Tool::FilledBox, "filledbox", "Filled Box"}, {Tool::Ellipse, "circle", "Circle"},
    {Tool::FilledEllipse, "filledcircle", "Filled Circle"},
};

// An icon-only push button whose tip is also its accessible name; autoDefault is off so that Enter
// goes to OK, the one default button.
QPushButton* makeButton(QWidget* parent, const char* name, const char* icon, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(editorIcon(QLatin1String(icon)));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Example: a 1200 x 300 image gives a 1000 x 300 bitmap read from its left part. When the bitmap
// reports null for these sizes it is returned without any pixels being read.
sms::MonoBitmap monoFromPastedImage(const QImage& image)
{
    const int w = qMin(image.width(), kMaxPasteSide);
    const int h = qMin(image.height(), kMaxPasteSide);
    sms::MonoBitmap out(w, h);
    if (out.isNull())
        return out;
    // Drawing onto an opaque canvas filled with paper blends any alpha into the paper colour, so
    // transparent pixels come out as paper.
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(compose::paperColour());
    {
        QPainter p(&canvas);
        // copy clips to w x h; a device pixel ratio of 1 makes drawImage place one source pixel
        // per canvas pixel, whatever ratio the clipboard image carried.
        QImage source = image.copy(0, 0, w, h).convertToFormat(QImage::Format_ARGB32);
        source.setDevicePixelRatio(1.0);
        p.drawImage(QPoint(0, 0), source);
    }
    for (int y = 0; y < h; ++y) {
        // The alpha byte is masked off so only RGB reaches the paste rule; a pixel is set when
        // that rule says it is not paper.
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, !EditorModel::pastedColourIsPaper(line[x] & 0xFFFFFF));
    }
    return out;
}

// Controls are built before load, because load swaps picActual_ inside picFrame_'s layout and
// refresh reads every control.
PaintForm::PaintForm(UserPrompt& prompt, WindowServices& windows, QWidget* parent)
    : QDialog(parent), prompt_(prompt), windows_(windows)
{
    setObjectName(QStringLiteral("frmPaint"));
    setWindowTitle(QStringLiteral("Edit Picture"));
    buildControls();
    addShortcuts();
    // Starts as a picture (any picType but 3) with an empty bitmap until the caller loads its own.
    load(4, {});
}

void PaintForm::buildControls()
{
    // Tools, two to a row.
    auto* tools = new QGridLayout;
    tools->setSpacing(2);
    // The check follows the model's tool. The buttons are in no button
    // group, which would keep only the checked one on the Tab chain: the
    // arrow keys shift the picture, so Tab is the way from tool to tool.
    int i = 0;
    for (const ToolInfo& t : kTools) {
        auto* b = new QToolButton(this);
        // The object name carries the enum's number; the "tool" property is what optTool and
        // refresh match buttons by.
        b->setObjectName(QStringLiteral("optTool%1").arg(int(t.tool)));
        b->setProperty("tool", int(t.tool));
        b->setIcon(editorIcon(QLatin1String(t.icon)));
        b->setIconSize(QSize(20, 20));
        b->setCheckable(true);
        b->setAutoRaise(false);
        // On the Tab chain like the push buttons, whatever the platform's
        // rule for tool buttons.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setToolTip(QLatin1String(t.tip));
        b->setAccessibleName(QLatin1String(t.tip));
        // Checked by a click, a key, a screen reader or the program: a tool
        // other than the model's is chosen. Unchecked while it is the
        // model's tool (a click on the chosen tool): chosen again.
        connect(b, &QToolButton::toggled, this, [this, tool = t.tool](bool checked) {
            // Example: the model holds Pencil and Line is clicked: checked is true and the model's
            // tool is not Line, so chooseTool(Line). refresh then unchecks Pencil, where checked
            // (false) matches the model (not Pencil), so nothing loops.
            if (checked != (model_.tool() == tool))
                chooseTool(tool);
        });
        toolButtons_ << b;
        tools->addWidget(b, i / 2, i % 2);
        ++i;
    }

    picPaste_ = new QWidget(this);
    picPaste_->setObjectName(QStringLiteral("picPaste"));
    {
        auto* v = new QVBoxLayout(picPaste_);
        v->setContentsMargins(0, 4, 0, 0);
        optPasteMerged_ = new QRadioButton(QStringLiteral("Paste Merged"), picPaste_);
        optPasteMerged_->setObjectName(QStringLiteral("optPaste0"));
        optPasteOver_ = new QRadioButton(QStringLiteral("Paste Over"), picPaste_);
        optPasteOver_->setObjectName(QStringLiteral("optPaste1"));
        optPasteMerged_->setAccessibleName(optPasteMerged_->text());
        optPasteOver_->setAccessibleName(optPasteOver_->text());
        // The group makes the two radios exclusive; their ids are the PasteMode values, so
        // idToggled maps straight back to a mode.
        pasteGroup_ = new QButtonGroup(this);
        pasteGroup_->addButton(optPasteMerged_, int(PasteMode::Merged));
        pasteGroup_->addButton(optPasteOver_, int(PasteMode::Over));
        optPasteMerged_->setChecked(true);
        v->addWidget(optPasteMerged_);
        v->addWidget(optPasteOver_);
        connect(pasteGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
            // Only the newly checked button acts, and not when it already matches the model, as
            // when refresh checks it.
            if (!checked || model_.pasteMode() == PasteMode(id))
                return;
            model_.setPasteMode(PasteMode(id));
            done();
        });
    }
    // The choice keeps its place while hidden, so the tools do not move.
    QSizePolicy keep = picPaste_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    picPaste_->setSizePolicy(keep);

    auto* left = new QVBoxLayout;
    left->addLayout(tools);
    left->addWidget(picPaste_);
    left->addStretch(1);

    picView_ = new EditorView(model_, this);
    connect(picView_, &EditorView::changed, this, &PaintForm::refresh);
    // Queued: the text form opens from the event loop, after the view's handler that emitted the
    // request has returned.
    connect(picView_, &EditorView::textToolRequested, this, &PaintForm::openTextTool, Qt::QueuedConnection);

    // The picture at its actual size, and the pointer cell.
    picFrame_ = new QFrame(this);
    picFrame_->setObjectName(QStringLiteral("picFrame"));
    // Built at the size of the model before any load; load replaces it with one of the loaded
    // picture's size.
    picActual_ = new compose::BitmapView(model_.width(), model_.height(), 1, picFrame_);
    picActual_->setObjectName(QStringLiteral("picActual"));
    picActual_->setAccessibleName(QStringLiteral("Actual size"));
    lblX_ = new QLabel(picFrame_);
    lblX_->setObjectName(QStringLiteral("lblX"));
    lblX_->setAccessibleName(QStringLiteral("X"));
    // Wide enough for three digits, so the labels keep their width as the pointer cell moves.
    lblX_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    lblY_ = new QLabel(picFrame_);
    lblY_->setObjectName(QStringLiteral("lblY"));
    lblY_->setAccessibleName(QStringLiteral("Y"));
    lblY_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    {
        auto* h = new QHBoxLayout(picFrame_);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(picActual_, 0, Qt::AlignTop);
        h->addSpacing(12);
        h->addWidget(new QLabel(QStringLiteral("X:"), picFrame_), 0, Qt::AlignTop);
        h->addWidget(lblX_, 0, Qt::AlignTop);
        h->addWidget(new QLabel(QStringLiteral("Y:"), picFrame_), 0, Qt::AlignTop);
        h->addWidget(lblY_, 0, Qt::AlignTop);
        h->addStretch(1);
    }

    cmdUndo_ = makeButton(this, "cmdUndo", "undo", QStringLiteral("Undo (Ctrl-Z)"));
    cmdPaste_ = makeButton(this, "cmdPaste", "paste", QStringLiteral("Paste from Clipboard (Ctrl-V)"));
    cmdCopy_ = makeButton(this, "cmdCopy", "copy", QStringLiteral("Copy Selection (Ctrl-C)"));
    cmdCut_ = makeButton(this, "cmdCut", "cut", QStringLiteral("Cut Selection (Ctrl-X)"));
    cmdClear_ = makeButton(this, "cmdClear", "clear", QStringLiteral("Clear All"));
    cmdSave_ = makeButton(this, "cmdSave", "save", QStringLiteral("Save to file"));
    cmdShiftLeft_ = makeButton(this, "cmdShiftLeft", "left", QStringLiteral("Shift Left"));
    cmdShiftUp_ = makeButton(this, "cmdShiftUp", "up", QStringLiteral("Shift Up"));
    cmdShiftDown_ = makeButton(this, "cmdShiftDown", "down", QStringLiteral("Shift Down"));
    cmdShiftRight_ = makeButton(this, "cmdShiftRight", "right", QStringLiteral("Shift Right"));
    cmdFlipHorizontal_ =
        makeButton(this, "cmdFlipHorizontal", "fliph", QStringLiteral("Flip Selection Horizontally"));
    cmdFlipVertical_ = makeButton(this, "cmdFlipVertical", "flipv", QStringLiteral("Flip Selection Vertically"));
    cmdInverse_ = makeButton(this, "cmdInverse", "inverse", QStringLiteral("Inverse Picture"));
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setAutoDefault(false);
    cmdOK_->setDefault(true); // Enter, wherever the focus is
    cmdExit_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setAutoDefault(false);

    connect(cmdUndo_, &QPushButton::clicked, this, &PaintForm::undo);
    connect(cmdPaste_, &QPushButton::clicked, this, &PaintForm::paste);
    connect(cmdCopy_, &QPushButton::clicked, this, &PaintForm::copy);
    connect(cmdCut_, &QPushButton::clicked, this, &PaintForm::cut);
    connect(cmdClear_, &QPushButton::clicked, this, &PaintForm::clearAll);
    connect(cmdSave_, &QPushButton::clicked, this, &PaintForm::save);
    connect(cmdShiftLeft_, &QPushButton::clicked, this, [this] { shift(-1, 0); });
    connect(cmdShiftUp_, &QPushButton::clicked, this, [this] { shift(0, -1); });
    connect(cmdShiftDown_, &QPushButton::clicked, this, [this] { shift(0, 1); });
    connect(cmdShiftRight_, &QPushButton::clicked, this, [this] { shift(1, 0); });
    connect(cmdFlipHorizontal_, &QPushButton::clicked, this, [this] { flip(sms::FlipAxis::Horizontal); });
    connect(cmdFlipVertical_, &QPushButton::clicked, this, [this] { flip(sms::FlipAxis::Vertical); });
    connect(cmdInverse_, &QPushButton::clicked, this, &PaintForm::inverse);
    connect(cmdOK_, &QPushButton::clicked, this, &PaintForm::ok);
    // Cancel only rejects: the hand-back is never called, so the send form keeps its own picture.
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::reject);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    for (QPushButton* b : {cmdUndo_, cmdPaste_, cmdCopy_, cmdCut_, cmdClear_, cmdSave_})
        commands->addWidget(b);
    commands->addSpacing(10);
    for (QPushButton* b : {cmdShiftLeft_, cmdShiftUp_, cmdShiftDown_, cmdShiftRight_})
        commands->addWidget(b);
    commands->addSpacing(10);
    for (QPushButton* b : {cmdFlipHorizontal_, cmdFlipVertical_, cmdInverse_})
        commands->addWidget(b);
    commands->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picFrame_, 1);
    bottom->addWidget(cmdOK_, 0, Qt::AlignBottom);
    bottom->addWidget(cmdExit_, 0, Qt::AlignBottom);

    auto* right = new QVBoxLayout;
    right->addWidget(picView_, 0, Qt::AlignLeft | Qt::AlignTop);
    right->addLayout(commands);
    right->addLayout(bottom);
    right->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addLayout(right, 1);
    // SetFixedSize holds the dialog at its layout's size hint, so it grows or shrinks when load
    // resizes the view and the preview.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order: the tools, the paste choice, the view, the commands, OK,
    // Cancel.
    QList<QWidget*> order;
    for (QToolButton* b : toolButtons_)
        order << b;
    order << optPasteMerged_ << optPasteOver_ << picView_;
    for (QPushButton* b : {cmdUndo_, cmdPaste_, cmdCopy_, cmdCut_, cmdClear_, cmdSave_, cmdShiftLeft_,
                           cmdShiftUp_, cmdShiftDown_, cmdShiftRight_, cmdFlipHorizontal_, cmdFlipVertical_,
                           cmdInverse_, cmdOK_, cmdExit_})
        order << b;
    for (int k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // Every 200 ms the model's blink advances and the view repaints; refresh starts and stops the
    // timer as model_.blinking() changes.
    timer1_->setInterval(200);
    connect(timer1_, &QTimer::timeout, this, [this] {
        model_.blink();
        picView_->update();
    });
}

void PaintForm::addShortcuts()
{
    // The form sees these keys first, whichever control has the focus.
    auto add = [this](const QKeySequence& key, std::function<void()> action) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    add(QKeySequence(Qt::Key_Escape), [this] { escape(); });
    // The arrow keys shift the whole picture by one cell, the same as the Shift buttons, whichever
    // control has the focus.
    add(QKeySequence(Qt::Key_Left), [this] { shift(-1, 0); });
    add(QKeySequence(Qt::Key_Up), [this] { shift(0, -1); });
    add(QKeySequence(Qt::Key_Right), [this] { shift(1, 0); });
    add(QKeySequence(Qt::Key_Down), [this] { shift(0, 1); });
    add(QKeySequence(Qt::Key_Delete), [this] { deleteSelection(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copy(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { paste(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_X), [this] { cut(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
}

void PaintForm::load(int picType, const sms::MonoBitmap& picture)
{
    model_.load(picType, picture);
    // Taken from the model after its load, so mayDiscard compares against what the model holds
    // rather than the argument.
    opened_ = model_.picture();
    // A text form left from the previous picture is closed; it was sized from the old width and
    // height.
    if (auto* old = textTool())
        old->close();
    picView_->resizeToModel();
    // The actual-size picture takes the picture's size.
    auto* actual = new compose::BitmapView(model_.width(), model_.height(), 1, picFrame_);
    actual->setObjectName(QStringLiteral("picActual"));
    actual->setAccessibleName(QStringLiteral("Actual size"));
    // The layout hands back the old widget's item, which is ours to delete.
    delete picFrame_->layout()->replaceWidget(picActual_, actual);
    // The old preview is deleted only once it is out of the layout; picActual_ then points to the
    // new one.
    delete picActual_;
    picActual_ = actual;
    refresh();
}

QToolButton* PaintForm::optTool(Tool tool) const
{
    // A linear search by the "tool" property; nullptr for a tool with no button.
    for (QToolButton* b : toolButtons_)
        if (b->property("tool").toInt() == int(tool))
            return b;
    return nullptr;
}

QRadioButton* PaintForm::optPaste(PasteMode mode) const
{
    // Any mode but Merged gives the Over button.
    return mode == PasteMode::Merged ? optPasteMerged_ : optPasteOver_;
}

TextForm* PaintForm::textTool() const
{
    // Finds a direct child TextForm named frmText; openTextTool relies on this to keep to one
    // form.
    return findChild<TextForm*>(QStringLiteral("frmText"), Qt::FindDirectChildrenOnly);
}

void PaintForm::refresh()
{
    picView_->update();
    picActual_->setBitmap(model_.picture());
    for (QToolButton* b : toolButtons_)
        b->setChecked(b->property("tool").toInt() == int(model_.tool()));
    optPaste(model_.pasteMode())->setChecked(true);
    picPaste_->setVisible(model_.pasteChoiceVisible());
    // Started only when not already running, since start() would restart it and shift the blink.
    if (model_.blinking() && !timer1_->isActive())
        timer1_->start();
    else if (!model_.blinking())
        timer1_->stop();
    cmdUndo_->setEnabled(model_.canUndo());
    // The model's cursor counts from 0; the labels count from 1, so cell (0, 0) reads X 1, Y 1.
    lblX_->setText(QString::number(model_.cursorX() + 1));
    lblY_->setText(QString::number(model_.cursorY() + 1));
}

void PaintForm::done()
{
    refresh();
    // Keys typed next go to the drawing view rather than to the button just pressed.
    picView_->setFocus();
}

// ---------------------------------------------------------------- actions

void PaintForm::chooseTool(Tool tool)
{
    model_.setTool(tool);
    done();
    // Text opens its form at once; the view may ask again through textToolRequested, and
    // openTextTool's guard keeps it to one form.
    if (tool == Tool::Text)
        openTextTool();
}

void PaintForm::openTextTool()
{
    // Nothing happens when a text form is open already or the model has left the Text tool, as
    // when a queued request arrives after the tool changed.
    if (textTool() || model_.tool() != Tool::Text)
        return;
    auto* text = new TextForm(model_.width(), model_.height(), this);
    text->setAttribute(Qt::WA_DeleteOnClose);
    // Each placed text reaches the model as the bitmap the form rendered, then the controls are
    // refreshed.
    connect(text, &TextForm::textPlaced, this, [this](const sms::MonoBitmap& rendered) {
        model_.placeText(rendered);
        done();
    });
    text->open();
}

void PaintForm::undo()
{
    model_.undo();
    done();
}

void PaintForm::copy()
{
    const sms::MonoBitmap clip = model_.copySelection();
    // The selection goes to the clipboard as an image; what copySelection gives without a
    // selection is the model's rule.
    QApplication::clipboard()->setImage(compose::imageFromMono(clip));
    done();
}

void PaintForm::cut()
{
    sms::MonoBitmap clip;
    // The clipboard changes only when the model reports that something was cut.
    if (model_.cutSelection(&clip))
        QApplication::clipboard()->setImage(compose::imageFromMono(clip));
    done();
}

void PaintForm::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The MIME data is checked for an image first, so text on the clipboard leaves the picture
    // alone; a null image is ignored too.
    if (data && data->hasImage()) {
        const QImage image = QApplication::clipboard()->image();
        if (!image.isNull())
            model_.paste(monoFromPastedImage(image));
    }
    done();
}

void PaintForm::clearAll()
{
    // Clears only on the person's confirmation; done() runs either way so the focus returns to the
    // view.
    if (prompt_.confirmDestructive(QStringLiteral("Confirm clear picture?"), QStringLiteral("Clear All")))
        model_.clearAll();
    done();
}

void PaintForm::save()
{
    // Opens in the application folder with a *.bmp filter; an empty path means no file was chosen.
    const QString path = windows_.chooseFileToSave(this, QStringLiteral("Save Picture as..."), AppPaths::appDir(),
                                                   QStringLiteral("*.bmp"));
    if (path.isEmpty()) {
        done();
        return;
    }
    // The overwrite question comes only for an existing file; any answer but Yes stops here.
    if (QFileInfo::exists(path)
        && prompt_.show(UserPrompt::Icon::Question, QStringLiteral("File Exists"),
                        QStringLiteral("Overwrite existing file?"), UserPrompt::Buttons::YesNo)
               != UserPrompt::Answer::Yes) {
        done();
        return;
    }
    // Written as BMP through the same conversion the clipboard uses; a failed save is reported and
    // the editor stays open.
    if (!compose::imageFromMono(model_.picture()).save(path, "BMP"))
        prompt_.show(UserPrompt::Icon::Critical, QStringLiteral("Error"), QStringLiteral("Unable to save picture"),
                     UserPrompt::Buttons::Ok);
    done();
}

void PaintForm::shift(int dx, int dy)
{
    model_.shift(dx, dy);
    done();
}

void PaintForm::flip(sms::FlipAxis axis)
{
    model_.flip(axis);
    done();
}

void PaintForm::inverse()
{
    model_.inverse();
    done();
}

void PaintForm::escape()
{
    // Esc first takes off a pasted selection or a line being drawn; with
    // neither it closes the editor as the title bar's close button does.
    const bool lineDrawn = model_.tool() == Tool::Line && !model_.lineAwaitingStart();
    // Example: with the Line tool and a start point set, lineAwaitingStart is false, so Esc goes
    // to model_.escape and drops the line instead of closing.
    if (!model_.floating() && !lineDrawn) {
        // close() returns false when closeEvent ignored the event because the person kept the
        // changes; the focus then goes back to the view.
        if (!close())
            done();
        return;
    }
    model_.escape();
    done();
}

void PaintForm::deleteSelection()
{
    model_.clearSelection();
    done();
}

bool PaintForm::mayDiscard()
{
    // Compares whole bitmaps with the one load recorded, so edits undone back to it count as
    // unchanged.
    if (model_.picture() == opened_)
        return true;
    return prompt_.confirmDestructive(QStringLiteral("Discard the changes to the picture?"),
                                      QStringLiteral("Edit Picture"));
}

void PaintForm::closeEvent(QCloseEvent* event)
{
    // OK and Exit finish the dialog without a close event; this is Esc or
    // the window being closed, which keep a changed picture unless the
    // person agrees.
    if (isVisible() && !mayDiscard()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PaintForm::hideEvent(QHideEvent* event)
{
    // The focus goes back to the window the editor was opened over.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
    QDialog::hideEvent(event);
}

void PaintForm::ok()
{
    // With a hand-back, it gets the picType given to load and the current picture before accept
    // hides the dialog; without one OK only accepts.
    if (handBack_)
        handBack_(model_.picType(), model_.picture());
    accept();
}

} // namespace editor
