#include "AboutUI.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The shapes below use fixed coordinates, so a change of size does not scale them.
constexpr int kPictureWidth = 304;
constexpr int kPictureHeight = 174;

// Drawn here, so that the dialog needs no picture file.
QPixmap ProgramPicture() {
    QPixmap picture(kPictureWidth, kPictureHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    sky.setColorAt(1, QColor(0x0b, 0x24, 0x45));
    // A new pixmap has undefined contents, so the whole area is painted before anything else.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(QPen(QColor(0xf0, 0xc0, 0x40), 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(24, 37, 100, 100));
    // The ring's centre is (74, 87) and its radius 50. The handle starts 36 right of and 36 below
    // the centre, about 51 away, and so touches the ring.
    painter.drawLine(QPointF(110, 123), QPointF(150, 163));
    painter.setPen(Qt::white);
    // Four lines at heights 62, 78, 94 and 110, inside the ring and centred on it.
    for (int line = 0; line < 4; ++line) painter.drawLine(44, 62 + line * 16, 104, 62 + line * 16);
    QFont font = painter.font();
    // A size in pixels keeps the text within the picture whatever the screen's resolution.
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(150, 50, 150, 70), Qt::AlignLeft | Qt::AlignVCenter, "Sorvi");
    return picture;
}

// Changes family and weight and keeps the size of the base font. Qt substitutes another family
// where this one is not installed.
QFont LabelFont(const QFont& base) {
    QFont font = base;
    font.setFamily("Albertus Extra Bold");
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

AboutUI::AboutUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setObjectName(name ? name : "AboutUI");
    setModal(modal);
    AboutUILayout = new QGridLayout(this);
    AboutUILayout->setObjectName("AboutUILayout");

    frame5 = new QFrame(this);
    frame5->setObjectName("frame5");
    frame5->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame5Layout = new QGridLayout(frame5);
    frame5Layout->setObjectName("frame5Layout");
    frame5Layout->setContentsMargins(1, 1, 1, 1);
    frame5Layout->setSpacing(12);

    pixmapLabel1 = new QLabel(frame5);
    pixmapLabel1->setObjectName("pixmapLabel1");
    pixmapLabel1->setPixmap(ProgramPicture());
    // The picture stretches with the label and does not keep its proportions.
    pixmapLabel1->setScaledContents(true);
    frame5Layout->addWidget(pixmapLabel1, 0, 0);

    copyrightLabel = new QLabel(frame5);
    copyrightLabel->setObjectName("copyrightLabel");
    copyrightLabel->setFont(LabelFont(font()));
    copyrightLabel->setTextFormat(Qt::PlainText);
    frame5Layout->addWidget(copyrightLabel, 1, 0);

    versionLabel = new QLabel(frame5);
    versionLabel->setObjectName("versionLabel");
    versionLabel->setFont(LabelFont(font()));
    versionLabel->setTextFormat(Qt::PlainText);
    frame5Layout->addWidget(versionLabel, 2, 0);
    AboutUILayout->addWidget(frame5, 0, 0, 1, 3);

    pushButton1 = new QPushButton(this);
    pushButton1->setObjectName("pushButton1");
    pushButton1->setDefault(true);
    // Equal expanding spacers in columns 0 and 2 keep the button in the middle at its own width.
    AboutUILayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    AboutUILayout->addWidget(pushButton1, 1, 1);
    AboutUILayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);

    // Needs the picture label and the button to exist, and comes before resize because the texts
    // count in the size hint. Called from a constructor, it runs this class's version even if a
    // subclass overrides it.
    languageChange();
    resize(QSize(318, 363).expandedTo(minimumSizeHint()));
    connect(pushButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutUI::onOK() { qWarning("AboutUI::onOK(): Not implemented yet"); }

void AboutUI::languageChange() {
    setWindowTitle(tr("About Sorvi"));
    pixmapLabel1->setAccessibleName(tr("Sorvi"));
    pushButton1->setText(tr("&OK"));
    // Has to follow setText, which resets the shortcut to the one marked by the ampersand.
    pushButton1->setShortcut(QKeySequence(tr("Alt+O")));
}
