#include "platform/ui/visible_signal.h"

#include <QPalette>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace pordex::ui {
namespace {

constexpr int kPhases = 6;  // on, off, three times
constexpr int kPhaseMs = 160;

// One flash, owned by its widget: gone with it, or when the flash has run its course.
class Flash : public QObject {
  public:
    explicit Flash(QWidget* w)
        : QObject(w), widget_(w), palette_(w->palette()), autoFill_(w->autoFillBackground()) {
        setObjectName(QStringLiteral("flash"));
        timer_.setInterval(kPhaseMs);
        connect(&timer_, &QTimer::timeout, this, &Flash::step);
    }

    void start() {
        phase_ = 0;
        widget_->setProperty("flashing", true);
        show(true);
        timer_.start();
    }

  private:
    void step() {
        if (++phase_ >= kPhases) {
            timer_.stop();
            show(false);
            widget_->setProperty("flashing", false);
            setObjectName(QString());  // a new flash does not find this one on its way out
            deleteLater();
            return;
        }
        show(phase_ % 2 == 0);
    }

    void show(bool on) {
        if (!on) {
            widget_->setPalette(palette_);
            widget_->setAutoFillBackground(autoFill_);
            return;
        }
        QPalette p = palette_;
        const QColor signal(255, 210, 90);
        p.setColor(QPalette::Window, signal);
        p.setColor(QPalette::Base, signal);
        widget_->setPalette(p);
        widget_->setAutoFillBackground(true);
    }

    QWidget* widget_;
    QPalette palette_;
    bool autoFill_;
    QTimer timer_;
    int phase_ = 0;
};

}  // namespace

void flashControl(QWidget* widget) {
    if (!widget) return;
    // A flash still running starts again from its own saved look, not from a flashed one.
    auto* flash = static_cast<Flash*>(
        widget->findChild<QObject*>(QStringLiteral("flash"), Qt::FindDirectChildrenOnly));
    if (!flash) flash = new Flash(widget);
    flash->start();
}

}  // namespace pordex::ui
