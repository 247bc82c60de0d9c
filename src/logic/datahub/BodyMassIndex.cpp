/*
 * Divides weight by the square of height, sorts the result into six classes and gives each class a
 * colour.
 */
#include "logic/datahub/BodyMassIndex.h"

std::optional<double> BodyMassIndex::of(const TeamPlayer& player)
{
    // The height is tested before the division. For example, 80 kg at 1.88 m is 80 / 3.5344, about
    // 22.6, which is normal.
    if (!player.weight || !player.height || *player.height <= 0)
        return std::nullopt;
    return *player.weight / (*player.height * *player.height);
}

BodyMassIndex::Category BodyMassIndex::categoryOf(double index)
{
    // The bounds must stay in ascending order, since each test relies on the lower ones having
    // failed.
    if (index < 18.5)
        return Category::underweight;
    if (index < 25)
        return Category::normal;
    if (index < 30)
        return Category::overweight;
    if (index < 35)
        return Category::obesity1;
    if (index < 40)
        return Category::obesity2;
    return Category::obesity3;
}

QColor BodyMassIndex::colorOf(Category category)
{
    switch (category) {
    case Category::underweight:
        return QColor(0xFF, 0xA0, 0x00);
    case Category::normal:
        return QColor(0x43, 0xA0, 0x47);
    case Category::overweight:
        return QColor(0xFB, 0x8C, 0x00);
    case Category::obesity1:
        return QColor(0xF4, 0x51, 0x1E);
    case Category::obesity2:
        return QColor(0xD3, 0x2F, 0x2F);
    case Category::obesity3:
        // Leaves the switch for the colour below, which also answers a value outside the enum.
        break;
    }
    return QColor(0xB7, 0x1C, 0x1C);
}
