// data/shared/case_fold.h
// FoldCase: a text in the form two texts take when they are compared without
// regard to case, over all of Unicode (Cyrillic, Greek, accented Latin and
// the rest, not only Windows-1252): upper case first, so that letters with
// one upper-case form meet ("ß" and "SS", final and medial sigma), then case
// folding, so that letters with one lower-case form meet (the Kelvin sign
// and "k"). Equal folds mean equal without regard to case; one fold holding
// another means "contains". The result may be longer than the text ("ß"
// gives "ss"); it serves comparisons only, never display.
// Threads: pure function.
#pragma once

#include <QString>

namespace zelvane {

QString FoldCase(const QString& text);

}  // namespace zelvane
