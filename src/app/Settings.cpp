/*
 * Picks the address captions for a country; the match is exact and minds letter case, so other
 * texts, "uk" included, get the last set.
 */
#include "app/Settings.h"

namespace qb {

CountryCaptions countryCaptions(const QString& country) {
    if (country == QLatin1String("UK"))
        return {QStringLiteral("Town"), QStringLiteral("County"), QStringLiteral("Postcode")};
    if (country == QLatin1String("USA"))
        return {QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zipcode")};
    return {QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Postcode")};
}

} // namespace qb
