#pragma once

// What a store answers when asked to save a record that carries a typed code.
enum class SaveOutcome {
    Saved,
    InvalidCode,   // the code is not a whole number; nothing was written
    DuplicateCode, // another record already has the code; nothing was written
    TextTooLong,   // a name or description passes its bound (MoneyBounds); nothing was written
};
