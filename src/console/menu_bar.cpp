// The menu bar: ten labels of six columns, and the hair counter at column 74.
// Label i stands at column 7i + 2 + 2 * (i div 5) of row 25. That leaves one free column between
// neighbours, and three between the fifth and the sixth.
#include "console/menu_bar.h"

#include "console/escape_sequences.h"
#include "console/message_line.h"
#include "console/sjis_text.h"
#include "console/text_attribute.h"
#include "hair/hair_table.h"
#include "pc98/dos_crt.h"

namespace {

constexpr int counterColumn = 74;
constexpr int labelCount = 10;

// F1 to F10.
constexpr const char* labels[labelCount] = {
    " 成長 "_sj, "毛密度"_sj, "ちぢれ"_sj, " 速度 "_sj, "毛の色"_sj,
    "全消去"_sj, "絵読込"_sj, "毛保存"_sj, "ﾊﾟﾚｯﾄ "_sj, " 終了 "_sj,
};

int labelColumn(int i) {
    return 7 * i + 2 * (i / 5) + 2;
}

} // namespace

void showHairCount() {
    moveCursor(messageRow, counterColumn);
    pc98::conPrintf("%s%03d", "毛:"_sj, hairCount);
}

void showMenuBar() {
    setTextAttribute(attrReversedCyan);
    for (int i = 0; i < labelCount; ++i) {
        moveCursor(messageRow, labelColumn(i));
        pc98::conPrintf("%s", labels[i]);
    }
    setTextAttribute(attrWhite);
    showHairCount();
}
