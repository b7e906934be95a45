#pragma once

// What the window procedure's own source files share; nothing outside them includes this.

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <string_view>

namespace pordex::ui {

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The client area below the menu bar: the controls' parent, with the window's wallpaper.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}
    void setWallpaper(const QPixmap& p) {
        wallpaper_ = p;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (wallpaper_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), wallpaper_);
    }

  private:
    QPixmap wallpaper_;
};

}  // namespace pordex::ui
