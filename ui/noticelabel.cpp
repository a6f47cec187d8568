/*
 * Measures and paints a notice through one shared document and answers clicks on it. Sizing,
 * painting and shownText() go through laidOut(), which brings text, font, alignment and width up
 * to date, so a width stands only until the next call. A press emits clicked(), and slotClicked()
 * then opens the notice address or, when that is empty, offers the download and asks the program
 * to end.
 */
#include "ui/noticelabel.h"

#include "platform/desktoplauncher.h"
#include "store/appconfig.h"
#include "store/programend.h"
#include "ui/desktoplinks.h"
#include "ui/messagebox.h"
#include "ui/resourceonlydocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QPainter>
#include <QTextOption>
#include <QUrl>
#include <QtMath>

namespace {
const char kLinkFailed[] = "服务器链接失败，请稍后重试。";
const char kConfirmDownload[] = "是否确认下载最新版本软件？";
} // namespace

myLabel::myLabel(QWidget *parent)
    : QLabel(parent)
    , m_document(new ResourceOnlyDocument(this))
{
    setTextFormat(Qt::PlainText);
    // Qt's default document margin would add to the measured size, and marginsSize() does not
    // count it.
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    connect(this, &myLabel::clicked, this, &myLabel::slotClicked);
}

myLabel::myLabel(const QString &text, QWidget *parent)
    : myLabel(parent)
{
    Q_UNUSED(text)
}

ResourceOnlyDocument *myLabel::laidOut(int width) const
{
    // The HTML is parsed again only when text or font changed, since sizing and painting call this
    // often.
    if (documentText != text() || m_document->defaultFont() != font()) {
        m_document->setDefaultFont(font());
        m_document->setHtml(text());
        documentText = text();
    }
    QTextOption option = m_document->defaultTextOption();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    // A word wider than the room breaks rather than running out of it.
    const QTextOption::WrapMode wrap =
        wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (option.alignment() != horizontal || option.wrapMode() != wrap) {
        option.setAlignment(horizontal);
        option.setWrapMode(wrap);
        m_document->setDefaultTextOption(option);
    }
    if (m_document->textWidth() != qreal(width))
        m_document->setTextWidth(width);
    return m_document;
}

QSize myLabel::marginsSize() const
{
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right() + 2 * margin(),
                 margins.top() + margins.bottom() + 2 * margin());
}

QSize myLabel::sizeHint() const
{
    // Unwrapped up to about 80 characters, as a word-wrapped label is.
    const int natural = qCeil(laidOut(-1)->idealWidth());
    // The width includes the margins because heightForWidth() takes them off again before laying
    // out.
    const int width = qMin(natural, fontMetrics().averageCharWidth() * 80) + marginsSize().width();
    return QSize(width, heightForWidth(width));
}

QSize myLabel::minimumSizeHint() const
{
    // Room for four average characters and one line: a layout may shrink the label well below its
    // text.
    return QSize(fontMetrics().averageCharWidth() * 4, fontMetrics().lineSpacing()) + marginsSize();
}

int myLabel::heightForWidth(int width) const
{
    const QSize margins = marginsSize();
    // At least 1, as a width below the margins would go negative, and -1 means unwrapped: 5 wide
    // with margins of 6 gives 1.
    return qCeil(laidOut(qMax(1, width - margins.width()))->size().height()) + margins.height();
}

QString myLabel::shownText() const
{
    return laidOut(-1)->toPlainText();
}

void myLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const ResourceOnlyDocument *document = laidOut(room.width());
    const int height = qCeil(document->size().height());
    int top = room.top();
    // Only a notice shorter than its room is moved down: 20 high in 60, centred, starts 20 lower.
    // A taller one keeps its first lines in view.
    if (height < room.height()) {
        if (alignment() & Qt::AlignVCenter)
            top += (room.height() - height) / 2;
        else if (alignment() & Qt::AlignBottom)
            top += room.height() - height;
    }
    // A longer notice is cut at the edge of its room.
    painter.setClipRect(room);
    painter.translate(room.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document's layout draws in the Text colour, while a label's colour is that of its
    // foreground role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    // In the document's coordinates, hence the shift: with the text moved down 20, the room begins
    // at -20.
    context.clip = QRectF(0, room.top() - top, room.width(), room.height());
    document->documentLayout()->draw(&painter, context);
}

void myLabel::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}

void myLabel::slotClicked()
{
    if (text().isEmpty())
        return;
    if (!AppConfig::noticeUrl.isEmpty()) {
        // Links come from the service: only http and https are opened.
        if (!DesktopLinks::openLink(QUrl(AppConfig::noticeUrl, QUrl::TolerantMode)))
            showMessageBox(QString::fromUtf8(kLinkFailed));
        return;
    }
    if (!AppConfig::downloadUrl.isEmpty()) {
        if (!confirmMessageBox(QString::fromUtf8(kConfirmDownload)))
            return;
        const QUrl link(AppConfig::downloadUrl, QUrl::TolerantMode);
        // Checked before the program is asked to end, so an address that cannot be opened leaves
        // it running.
        if (!DesktopLauncher::isOpenableLink(link)) {
            showMessageBox(QString::fromUtf8(kLinkFailed));
            return;
        }
        qDebug() << AppConfig::downloadUrl;
        DesktopLinks::openLink(link);
        ProgramEnd::request();
        return;
    }
    // Reached when a notice has text but neither address is set.
    showMessageBox(QString::fromUtf8(kLinkFailed));
}
