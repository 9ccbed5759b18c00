#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

namespace rt {

// The points of a bar chart's series: each with a value, a label and its own
// automatic colour. Points keep the order in which they were added. A chart
// showing the series follows it (changed()).
class BarSeries : public QObject {
    Q_OBJECT
public:
    struct Point {
        double value = 0;
        QString label;
        QColor color;
    };

    explicit BarSeries(QObject* parent = nullptr);

    // Adds a point at the end; its colour is the next automatic colour.
    void Add(double value, const QString& label);
    // Removes every point.
    void Clear();

    int Count() const { return int(points_.size()); }
    const Point& point(int index) const { return points_.at(index); }
    const QList<Point>& points() const { return points_; }

    // Holds back changed() while it lives: a chart showing the series is
    // rebuilt once, when the last batch ends, however many points were added.
    class Batch {
    public:
        explicit Batch(BarSeries& series) : series_(series) { ++series_.batches_; }
        ~Batch()
        {
            if (--series_.batches_ == 0 && series_.pending_) {
                series_.pending_ = false;
                Q_EMIT series_.changed();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        BarSeries& series_;
    };

Q_SIGNALS:
    void changed();

private:
    void notify();

    QList<Point> points_;
    int batches_ = 0;
    bool pending_ = false;
};

} // namespace rt
