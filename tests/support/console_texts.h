#pragma once

#include <string>

// The console's texts, byte for byte, as the user sees them. Kept apart from
// the program's own copy, so that a changed text fails the tests.
namespace texts {
const std::string kCount =
    "Scrie numarul \"miniplanetelor\" care vor forma sistemul solar (intre 2 si 1000):";
const std::string kGravity = "Scrie \"G\",constanta gravitatinala (intre 100 si 100000):";
const std::string kSpeed =
    "La inceput \"miniplanetelor\" li se dau o viteza initiala intimplatoare. Scrie cat de mare va fi "
    "aceasta (intre 0 si 199.9):";
const std::string kRadius =
    "\"Miniplanetele\" vor fi reprezentate ca niste cercuri si vor avea o raza, scrieti marimea ei (intre "
    "1 si 9.999):";
const std::string kScale =
    "Sa se vada mai bine puteti mari raza planetei, dar ciocnirile vor aparea mai ciudate...: (intre 1 si "
    "9.999):";
const std::string kPause = "Ai 3 secunde sa minimalizezi consola.";
const std::string kAgain = "\nInca odata? (d sau n)";
const std::string kDialogue = kCount + kGravity + kSpeed + kRadius + kScale;
const std::string kQuestions[] = {kCount, kGravity, kSpeed, kRadius, kScale};
}  // namespace texts
