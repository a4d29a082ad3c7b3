#include "controls/QtUserPrompt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QStyle>

#include <climits>

namespace {

QMessageBox::Icon boxIcon(UserPrompt::Icon icon)
{
    switch (icon) {
    case UserPrompt::Icon::None: return QMessageBox::NoIcon;
    case UserPrompt::Icon::Information: return QMessageBox::Information;
    case UserPrompt::Icon::Warning: return QMessageBox::Warning;
    case UserPrompt::Icon::Critical: return QMessageBox::Critical;
    case UserPrompt::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// A box whose text never outgrows its bound of lines nor the screen: the
// lines it cannot show are counted in its last line, each line once however
// often it is given again.
class FittedBox : public QMessageBox {
public:
    FittedBox(QWidget* parent, UserPrompt::Icon icon, const QString& title, int maxLines)
        : QMessageBox(parent), maxLines_(maxLines)
    {
        setWindowTitle(title);
        setIcon(boxIcon(icon));
    }

    // The first text keeps its lines as they are (a blank line between
    // paragraphs may come twice); a text joined later adds only the lines
    // not given before.
    void addText(const QString& text, bool join)
    {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const bool given = seen_.contains(line);
            if (join && given)
                continue;
            seen_.insert(line);
            if (shown_.size() < maxLines_)
                shown_.append(line);
            else if (!given)
                ++more_;
        }
        fit();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        // The box takes its size from its text only once it is shown.
        QMessageBox::showEvent(e);
        fit();
    }

private:
    void render()
    {
        const QString text = shown_.join(QLatin1Char('\n'));
        setText(more_ ? text + QStringLiteral("\nand %1 more").arg(more_) : text);
    }

    void fit()
    {
        render();
        if (!isVisible())
            return;
        const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!on)
            return;
        const QRect room = on->availableGeometry();
        // The frame is known only once the window manager has framed the box.
        const int frame = qMax(frameGeometry().height() - height(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
        if (height() + frame > room.height()) {
            while (height() + frame > room.height() && shown_.size() > 1) {
                shown_.removeLast();
                ++more_;
                render();
            }
            // Later lines would only be taken away again.
            maxLines_ = int(shown_.size());
            // One line too long for the screen (a number or a send time
            // another program wrote) is cut short.
            while (height() + frame > room.height() && shown_[0].size() > 1) {
                shown_[0] = shown_[0].left(shown_[0].size() / 2) + QChar(0x2026);
                render();
            }
        }
        // Grown downwards past the screen's edge: moved up into it.
        const int below = y() + height() + frame - (room.y() + room.height());
        if (below > 0)
            move(x(), qMax(room.y(), y() - below));
    }

    int maxLines_;
    QStringList shown_;
    QSet<QString> seen_;
    int more_ = 0;
};

QWidget* QtUserPrompt::parentWindow() const
{
    QWidget* parent = parent_.data();
    if (!parent) {
        // Over the main window once it exists, else over whatever is active.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain"))
                parent = w;
        if (!parent)
            parent = QApplication::activeWindow();
    }
    return parent;
}

QWidget* QtUserPrompt::ownerWindow() const
{
    // The window the person is in: a box over the main window while a modal
    // dialog is open would hand the activation back to the blocked main
    // window when it closes.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    for (const Notice& n : notices_)
        if (owner && owner == n.box.data())
            owner = nullptr;
    return owner ? owner : parentWindow();
}

UserPrompt::Answer QtUserPrompt::show(Icon icon, const QString& title, const QString& text,
                                      Buttons buttons)
{
    const QPointer<QWidget> owner = ownerWindow();
    const QPointer<QWidget> focus = owner ? owner->focusWidget() : nullptr;
    // On the heap: the owner may go while the box is open and take it along.
    const QPointer<FittedBox> held = new FittedBox(owner, icon, title, INT_MAX);
    FittedBox& box = *held;
    box.addText(text, false);
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesNoCancelDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    const int clicked = box.exec();
    delete held.data();
    // Back to the window the box came from, on the field that had the focus;
    // the caller may move it on to the field the box named.
    if (owner && owner->isVisible()) {
        owner->activateWindow();
        if (focus && focus->window() == owner)
            focus->setFocus(Qt::OtherFocusReason);
    }
    switch (clicked) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default:
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Ok;
    }
}

void QtUserPrompt::notify(Icon icon, const QString& title, const QString& text, const QString& kind)
{
    notices_.removeIf([](const Notice& n) { return n.box.isNull() || !n.box->isVisible(); });
    // A warning of a kind already open (a pass that keeps failing for hours,
    // thousands of rows handed in that cannot be sent) joins that box: its
    // first text stays and the lines not given yet are added under it.
    for (Notice& n : notices_) {
        if (n.kind != kind)
            continue;
        n.box->addText(text, true);
        n.box->raise();
        return;
    }
    auto* box = new FittedBox(parentWindow(), icon, title, kNoticeLines);
    box->addText(text, false);
    box->setStandardButtons(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    notices_.append({box, kind});
    box->show();
}

QList<QMessageBox*> QtUserPrompt::openNotices() const
{
    QList<QMessageBox*> out;
    for (const Notice& n : notices_)
        if (n.box && n.box->isVisible())
            out.append(n.box.data());
    return out;
}
