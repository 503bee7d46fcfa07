#pragma once

#include "SqlCondition.h"

#include <QString>

// The document selections the sales modules name in text, such as "(1=1)",
// "(type_id = 7)" or "(type_id = 11 AND document_id is null)": terms joined
// by AND, each "1=1", "<column> = <whole number>" or "<column> is null" on
// a column of table "document". Anything else is refused, so a text from
// the component tables never becomes SQL; the numbers are bound values.
class DocumentCondition
{
public:
    // False (with the reason in error) for a text outside that form.
    static bool parse(const QString &text, SqlCondition *condition, QString *error);
};
