// The table of planted hairs and its count.
#include "hair/hair_table.h"

HairTable hairTable;
int16_t hairCount = 0;

void resetHairTable() {
    for (HairRecord& record : hairTable) record = HairRecord{};
    hairCount = 0;
}
