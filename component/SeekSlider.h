#pragma once

#include <QList>
#include <QSlider>

struct MediaChapter;

// The bar's seek slider: a left click on the groove jumps there; the file's chapters are marked
// on it, and its tooltip names the chapter under the pointer. Its unit is the millisecond.
class SeekSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr double TicksPerSecond = 1000.0;

    explicit SeekSlider(QWidget *parent = nullptr);

    void setChapters(const QList<MediaChapter> &chapters);
    // What the tooltip says at that point of the slider: the chapter's title and the time.
    QString toolTipAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect groove() const;
    int valueAt(int x) const;
    int xOf(double seconds) const;

    QList<double> m_starts; // the chapters' starts, in seconds
    QStringList m_titles;
};
