// The controls' places and sizes: designed in dialog units, grown with a resizable window.
#include "platform/ui/window_procedure.h"

#include <QLineEdit>
#include <QMenuBar>
#include <algorithm>

#include "platform/ui/bound_controls.h"
#include "platform/ui/picture_text.h"
#include "platform/ui/window_parts.h"

namespace pordex::ui {

namespace {

// Kinds that grow with the window; the others keep their size and keep their place in
// proportion.
bool stretches(ControlKind k) {
    return k == ControlKind::List || k == ControlKind::Sheet || k == ControlKind::Group ||
           k == ControlKind::TextBox;
}

}  // namespace

// Four units a character is the average character; digits and capitals are wider in this
// platform's fonts, and a full account number or a two-letter code would lose its first
// characters out of sight. An entry of the default width is therefore at least as wide as its
// longest text: the widest value of a spin box on the same variable, else as many digits as its
// picture writes (capitals for the one- and two-character codes), plus its frame and cursor.
int WindowProcedure::entryWidthForText(const Control& c) const {
    const ControlDecl& d = *c.decl;
    auto* e = qobject_cast<QLineEdit*>(c.widget);
    if (!e) return 0;
    e->ensurePolished();
    const QFontMetrics fm(e->font());
    int widest = 0;
    for (const Control& other : controls_) {
        if (other.decl->kind != ControlKind::Spin || other.decl->use != d.use || !other.widget)
            continue;
        for (const std::string& v : static_cast<ValueSpin*>(other.widget)->values())
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(v)));
    }
    if (widest == 0) {
        const int n = pictureWidth(d.picture);
        widest = isDatePicture(d.picture)
                     ? fm.horizontalAdvance(QStringLiteral("00/00/0000"))
                     : fm.horizontalAdvance(
                           QString(std::max(n, 1), n <= 2 ? QLatin1Char('N') : QLatin1Char('0')));
    }
    // What the entry adds around its text: the frame and margins of its size hint (seventeen
    // "x" wide plus those), and the cursor.
    const int chrome = e->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17 + 1;
    return widest + chrome;
}

QRect WindowProcedure::designedRect(const Control& c) const {
    const ControlDecl& d = *c.decl;
    const QFontMetrics fm(c.widget->font());
    const int textH = fm.height();
    int w = d.w > 0 ? units_.x(d.w) : -1;
    int h = d.h > 0 ? units_.y(d.h) : -1;
    const int chars = pictureWidth(d.picture);
    switch (d.kind) {
        case ControlKind::Prompt:
        case ControlKind::String: {
            if (w < 0) {
                w = chars > 0 && d.kind == ControlKind::String && !d.use.empty()
                        ? units_.x(chars * 4)
                        : fm.horizontalAdvance(qs(d.text)) + 2;
            }
            // Text is never cut at the bottom, whatever height it was designed with.
            h = std::max(h, textH);
            break;
        }
        case ControlKind::Entry:
        case ControlKind::Spin: {
            if (w < 0) {
                int n = chars;
                if (d.kind == ControlKind::Spin)
                    for (const std::string& v : static_cast<ValueSpin*>(c.widget)->values())
                        n = std::max(n, static_cast<int>(QString::fromStdString(v).size()));
                // Four units a character, and room for the frame (and the arrows).
                w = units_.x(std::max(n, 1) * 4 + (d.kind == ControlKind::Spin ? 14 : 6));
                if (d.kind == ControlKind::Entry) w = std::max(w, entryWidthForText(c));
            }
            if (h < 0) h = units_.y(10);
            h = std::max(h, textH + 2);
            break;
        }
        case ControlKind::Button: {
            if (w < 0) w = fm.horizontalAdvance(qs(d.text)) + units_.x(8);
            if (h < 0) h = units_.y(14);
            break;
        }
        case ControlKind::Check: {
            if (w < 0) w = c.widget->sizeHint().width();
            h = std::max(h, textH);
            break;
        }
        default:
            if (w < 0) w = units_.x(40);
            if (h < 0) h = units_.y(10);
            break;
    }
    return {units_.x(d.x), units_.y(d.y), w, h};
}

void WindowProcedure::layoutControls() {
    if (!client_) return;
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), height() - menuHeight);
    const QSize designed = units_.size(decl_.w, decl_.h);
    const double sx =
        designed.width() > 0 ? std::max(1.0, double(client_->width()) / designed.width()) : 1.0;
    const double sy =
        designed.height() > 0 ? std::max(1.0, double(client_->height()) / designed.height()) : 1.0;
    for (const Control& c : controls_) {
        if (!c.widget || c.decl->kind == ControlKind::Tab) continue;
        const QRect r = designedRect(c);
        QRect g;
        if (stretches(c.decl->kind)) {
            g = QRect(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx),
                      qRound(r.height() * sy));
        } else {
            g = QRect(QPoint(qRound(r.x() * sx), qRound(r.y() * sy)), r.size());
        }
        c.widget->setGeometry(g);
    }
}

void WindowProcedure::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

}  // namespace pordex::ui
