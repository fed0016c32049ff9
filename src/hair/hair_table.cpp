// The table of planted hairs and its count.
#include "hair/hair_table.h"

#include "pc98/pc98.h"

PC98_STATE HairTable hairTable;
PC98_STATE int16_t hairCount = 0;

void resetHairTable() {
    for (HairRecord& record : hairTable) record = HairRecord{};
    hairCount = 0;
}
