#include "platform/windows/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QWidget>

#include <map>
#include <utility>

#include "platform/draw/surface_texts.h"

namespace platform::accessible {
namespace {

struct Description {
    QAccessible::Role role;
    std::function<QString()> name;
    std::function<QString()> text;  // a face's text; none for the others
    std::function<void()> press;    // a button's press; none for the others
};

std::map<const QObject*, Description>& Descriptions()
{
    static std::map<const QObject*, Description> described;
    return described;
}

// The text last told of each face, from which the change told next is worked out.
std::map<const QObject*, QString>& Told()
{
    static std::map<const QObject*, QString> told;
    return told;
}

// A widget as its description has it. A face's text reads as the text of a label: read
// only, without a caret or a selection. It is not the label's name too: a change of the
// name would have to be told as well, a second notice on every change of the face.
class DescribedWidget : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    DescribedWidget(QWidget* widget, const Description& d) : QAccessibleWidget(widget, d.role), m_d(d) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_d.name)
            return m_d.name();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && m_d.text)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override
    {
        return m_d.press ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    // The press runs once the screen reader has its answer: what it does (the program may
    // end) must not keep the reader waiting.
    void doAction(const QString& action) override
    {
        if (!m_d.press || action != pressAction())
            return QAccessibleWidget::doAction(action);
        QMetaObject::invokeMethod(widget(), [press = m_d.press] { press(); }, Qt::QueuedConnection);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return m_d.text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_d.text().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    Description m_d;
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    const auto it = Descriptions().find(object);
    return it == Descriptions().end() ? nullptr : new DescribedWidget(static_cast<QWidget*>(object), it->second);
}

void Describe(QWidget& widget, Description description)
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    Descriptions()[&widget] = std::move(description);
    QObject::connect(&widget, &QObject::destroyed, [](QObject* gone) {
        Descriptions().erase(gone);
        Told().erase(gone);
    });
}

}  // namespace

void DescribeWindow(Window::Impl& window)
{
    Window::Impl* w = &window;
    Describe(*window.top, {QAccessible::Window,
                           [w] {
                               const std::string& name = w->design.accessibleName;
                               return name.empty() ? w->top->windowTitle() : QString::fromStdString(name);
                           },
                           {}, {}});
    Describe(*window.client, {QAccessible::StaticText, {}, [w] { return ShownText(*w->surface); }, {}});
}

void DescribeButton(QWidget& control, const std::string& name, std::function<void()> press)
{
    const QString spoken = QString::fromStdString(name);
    Describe(control, {QAccessible::Button, [spoken] { return spoken; }, {}, std::move(press)});
}

// Only what changed is told: the text between the beginning and the end that stayed.
void FaceChanged(QWidget& client)
{
    if (!QAccessible::isActive())
        return;
    const auto it = Descriptions().find(&client);
    if (it == Descriptions().end() || !it->second.text)
        return;
    const QString now = it->second.text();
    QString& told = Told()[&client];
    if (now == told)
        return;
    const qsizetype shorter = std::min(now.size(), told.size());
    qsizetype prefix = 0;
    while (prefix < shorter && now[prefix] == told[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && now[now.size() - 1 - suffix] == told[told.size() - 1 - suffix])
        ++suffix;
    QAccessibleTextUpdateEvent update(&client, int(prefix), told.mid(prefix, told.size() - prefix - suffix),
                                      now.mid(prefix, now.size() - prefix - suffix));
    told = now;
    QAccessible::updateAccessibility(&update);
}

}  // namespace platform::accessible
