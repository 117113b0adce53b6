#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QWidget;

// The component's face in full screen: the control bar comes up at the bottom edge when the mouse
// moves, and goes again with the cursor after a short rest; a sound-only file shows its name on a
// dark ground, with the bar kept up. (The picture is a native window, drawn over any widget it
// overlaps: the component makes room for the bar rather than laying it over the picture.)
class FullScreenOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int restMs = 2000;

    // The bar is a child of the component; both outlive this object.
    FullScreenOverlay(QWidget &component, QWidget &bar);

    void setActive(bool fullScreen);
    bool isActive() const { return m_active; }
    // What plays has no picture: its name is shown instead. Empty: it has one.
    void setSoundOnlyName(const QString &name);
    bool showsName() const;
    bool barShown() const;
    // Places the name and the bar over the component's whole area.
    void layout();

Q_SIGNALS:
    // The bar came up or went: the picture's room changes.
    void barShownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void rest();

    QWidget &m_component;
    QWidget &m_bar;
    QLabel *m_name = nullptr; // a child of the component
    QTimer m_restTimer;
    bool m_active = false;
};
