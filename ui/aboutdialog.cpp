/*
 * Builds a fixed-size box with two centred labels, title above version, sized and placed from the
 * reference screen size.
 */
#include "ui/aboutdialog.h"

#include "store/appconfig.h"
#include "ui/screengeometry.h"
#include "ui/uistate.h"

#include <QLabel>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Tool);
    const QRect geometry = aboutBoxGeometry(referenceScreenSize());
    setFixedSize(geometry.size());
    setWindowTitle(QStringLiteral("About"));
    // Closing the box deletes it, so it must be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *title =
        new QLabel(QStringLiteral("Velora新") + AppConfig::productLabel + QStringLiteral("Tarnelo"), this);
    title->setObjectName(QStringLiteral("aboutTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(UiState::uiFont);

    auto *version = new QLabel(tr("版本:%1").arg(AppConfig::softVersion), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);
    version->setFont(UiState::uiFont);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addSpacing(10);

    // Uses the size fixed above, so it must stay after setFixedSize().
    move(centredPosition(referenceScreenSize(), size()));
}
