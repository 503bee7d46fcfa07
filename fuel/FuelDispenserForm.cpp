/*
 * A small widget that draws one nozzle's state as text. Whoever creates it sets the nozzle pointer
 * and then calls updateUI() repeatedly; each call moves the animation one phase on and reads the
 * flags afresh. The nozzle is not owned here and must stay alive as long as updates come.
 */
#include "FuelDispenserForm.h"

#include "FuelNozzle.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Rows by the flags A, B0, B1 read as a three-bit number, columns by phase.
const char16_t *const glyphs[8][4] = {
    {u"  ", u"  ", u"  ", u"  "},
    {u"\u2584\u2584", u"\u2584\u2584", u"\u2580\u2580", u"\u2580\u2580"},
    {u"\u2588 ", u"\u2588 ", u" \u2588", u" \u2588"},
    {u"\u2588 ", u"\u2580\u2580", u" \u2588", u"\u2584\u2584"},
    {u"\u2588\u2588", u"\u2588\u2588", u"\u2588\u2588", u"\u2588\u2588"},
    {u"\u2599\u2584", u"\u259B\u2580", u"\u2580\u259C", u"\u2584\u259F"},
    {u"\u2588\u2581", u"\u2588\u2594", u"\u2594\u2588", u"\u2581\u2588"},
    {u"\u2588\u2584", u"\u2588\u2580", u"\u2580\u2588", u"\u2584\u2588"},
};

} // namespace

FuelDispenserForm::FuelDispenserForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FuelDispenserForm"));
    resize(32, 32);
    setMinimumSize(32, 32);
    setMaximumSize(48, 48);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    QFont frameFont(QStringLiteral("Consolas"));
    frameFont.setBold(true);
    frame->setFont(frameFont);
    layout->addWidget(frame);
    auto *inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setContentsMargins(0, 0, 0, 0);
    // The label belongs to the frame and the frame to this form, so Qt deletes them together.
    label = new QLabel(frame);
    label->setObjectName(QStringLiteral("label"));
    QFont labelFont(QStringLiteral("Consolas"), 20);
    labelFont.setBold(true);
    label->setFont(labelFont);
    label->setScaledContents(true);
    label->setAlignment(Qt::AlignCenter);
    inner->addWidget(label);
}

// Flags A and B1 give row 4 + 1 = 5, whose four glyphs differ and so appear to turn. The mask
// keeps the column within 0 to 3 for any phase: phase 5 uses column 1.
QString FuelDispenserForm::glyph(bool flagA, bool flagB0, bool flagB1, int phase)
{
    const int row = (flagA ? 4 : 0) | (flagB0 ? 2 : 0) | (flagB1 ? 1 : 0);
    return QString::fromUtf16(glyphs[row][phase & 3]);
}

void FuelDispenserForm::updateUI()
{
    // Without a nozzle a fixed pattern is shown, one that is not in the table, and the phase
    // stands still.
    if (!nozzle) {
        label->setText(QStringLiteral("\u259A\u259A"));
        return;
    }
    // Advancing comes before drawing, so the first refresh shows column 1.
    ++phase;
    label->setText(glyph(nozzle->flagA, nozzle->flagB0, nozzle->flagB1, phase));
}
