// Internal: the small tool-window frame that we draw ourselves, a caption bar with a close
// box over the client area and a thin raised border around both. Window managers give a
// window this narrow a title bar full of their own buttons and no room for the caption, so
// the window asks them for no decorations and carries its own.
#pragma once
#include <QColor>
#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include "platform/window.h"

namespace platform {

// Where the parts of the frame lie, in pixels of the outer window.
struct ToolFrameLayout {
    static constexpr int kBorder = 2;         // two rings of the raised edge
    static constexpr int kCaptionHeight = 15;
    static constexpr int kCloseBox = 11;      // square, at the right end of the bar
    static constexpr int kTextIndent = 2;     // between the border and the caption text

    QSize outer;
    QRect caption;   // the whole bar, close box included
    QRect text;      // where the caption text may draw
    QRect closeBox;
    QRect client;

    static ToolFrameLayout ForClient(QSize client);
};

// The caption bar's ground and text colours, taken from the desktop palette.
struct CaptionColours {
    QColor back, text;
};
CaptionColours CaptionColoursOf(const QPalette& palette, bool active);

class ToolFrame : public QWidget {
public:
    ToolFrame(Window::Impl& window, QSize client);

    const ToolFrameLayout& layout() const { return m_layout; }
    // Whether the caption shows in the active colours.
    bool ShownActive() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void DrawBorder(class QPainter& p) const;
    void DrawCaption(class QPainter& p) const;
    void DrawCloseBox(class QPainter& p) const;
    // Hands the drag begun on the caption to the window manager, or follows it ourselves.
    void BeginMove();

    Window::Impl& m_window;
    const ToolFrameLayout m_layout;
    bool m_closePressed = false;   // a press began on the close box
    bool m_closeSunken = false;    // ... and the pointer is on it
    bool m_movePending = false;    // a press on the caption waits for the pointer to move
    QPointF m_pressAt;             // ... where it was pressed, in logical pixels of the screen
    QPoint m_pressRoot;            // ... and in the X server's device pixels
    bool m_selfDrag = false;       // no window manager took the move: we follow the pointer
    QPoint m_dragOffset;           // the pointer's place in the window while we follow it
    bool m_desktopMoving = false;  // the window manager moves us; its release never reaches us
};

}  // namespace platform
