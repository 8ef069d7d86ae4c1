#pragma once
#include <QStringList>

// Word lists from which the seeded database draws its people, places and goods.
namespace PersianNames {
const QStringList &maleNames();
const QStringList &femaleNames();
const QStringList &familyNames();
const QStringList &cities();
const QStringList &streets();
const QStringList &occupations();
const QStringList &workplaces();
const QStringList &articleGroups();
const QStringList &articleNames();
const QStringList &payModes();
} // namespace PersianNames
