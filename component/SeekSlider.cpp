/*
 * Adds chapter marks, a chapter tooltip and jumping clicks to a horizontal QSlider. valueAt() and
 * xOf() are inverses built on the same groove and handle geometry, so the tooltip under a mark
 * agrees with the place it is drawn at. The chapters are kept as two lists sharing one index, and
 * their times are seconds while the slider's values are milliseconds.
 */
#include "component/SeekSlider.h"

#include "component/MediaState.h"

#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

namespace {

// A left click on the groove jumps to that place instead of paging towards it.
class JumpToClickStyle : public QProxyStyle {
public:
    explicit JumpToClickStyle(QObject *parent) {
        setParent(parent); // QProxyStyle takes no parent in its constructor
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) {
            // QSlider reads this hint as a mask of the mouse buttons that set the position at
            // once.
            return Qt::LeftButton;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Rounds before splitting, so 3599.6 becomes "1:00:00" and not "59:60". 75 gives "1:15" and 3725
// gives "1:02:05". Negative, infinite and NaN input shows "0:00"; llround() has no defined result
// for the last two.
QString clock(double seconds) {
    const long long total = std::isfinite(seconds) && seconds > 0.0 ? std::llround(seconds) : 0;
    if (total >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(total / 3600)
            .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(total % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

SeekSlider::SeekSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent) {
    // setStyle() does not take ownership, so the slider is passed as the parent that deletes the
    // style.
    setStyle(new JumpToClickStyle(this));
}

// Both lists are refilled together, as toolTipAt() uses an index found in m_starts to read
// m_titles. The chapters must come sorted by start for that search.
void SeekSlider::setChapters(const QList<MediaChapter> &chapters) {
    m_starts.clear();
    m_titles.clear();
    for (const MediaChapter &chapter : chapters) {
        m_starts.append(chapter.time);
        m_titles.append(chapter.title);
    }
    update();
}

QRect SeekSlider::groove() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

// With a groove of 210 pixels from x 0, a handle of 10 and a range to 100000, the span is 200; x
// 105 lies 100 pixels into it and gives 50000. Points beyond either end give the minimum or
// maximum.
int SeekSlider::valueAt(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect area = groove();
    // The handle's centre travels from half a handle in to half a handle from the end.
    const int span = area.width() - handle.width();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - area.x() - handle.width() / 2,
                                           std::max(span, 1));
}

int SeekSlider::xOf(double seconds) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect area = groove();
    const int span = std::max(area.width() - handle.width(), 1);
    // Limited while still a double, so a start far past the end cannot overflow the int. In the
    // example of valueAt(), 50 s gives 50000 and so x 105 again.
    const int value = static_cast<int>(std::min(seconds * TicksPerSecond, double(maximum())));
    return area.x() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
}

QString SeekSlider::toolTipAt(QPoint point) const {
    // An empty range has no times to name; event() hides the tooltip on an empty text.
    if (maximum() <= minimum()) {
        return {};
    }
    const double seconds = valueAt(point.x()) / TicksPerSecond;
    int at = -1;
    for (int i = 0; i < m_starts.size() && m_starts.at(i) <= seconds; ++i) {
        at = i;
    }
    if (at < 0 || m_titles.at(at).isEmpty()) {
        return clock(seconds);
    }
    return m_titles.at(at) + QStringLiteral(" (") + clock(seconds) + QLatin1Char(')');
}

void SeekSlider::paintEvent(QPaintEvent *event) {
    // The base class paints first, so that the marks lie on top of its groove.
    QSlider::paintEvent(event);
    if (m_starts.isEmpty() || maximum() <= minimum()) {
        return;
    }
    // A short stroke above and below the groove at each chapter's start but the first at 0.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = groove();
    for (const double start : m_starts) {
        if (start <= 0.0) {
            continue;
        }
        const int x = xOf(start);
        painter.drawLine(x, area.top(), x, area.top() + 2);
        painter.drawLine(x, area.bottom() - 2, x, area.bottom());
    }
}

bool SeekSlider::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            // A title that merely looks like markup is shown as it is.
            QToolTip::showText(help->globalPos(),
                               Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap), this);
        }
        // Handled here in both cases, so the base class does not go on to show a tooltip of its
        // own.
        return true;
    }
    return QSlider::event(event);
}
