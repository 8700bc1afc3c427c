// The spell objects, one behaviour object per spell row of the skill table.
// Only the base and the empty object exist so far: every row points to the
// empty one, which does nothing.
#pragma once

class CastFunctor {
public:
    virtual ~CastFunctor() = default;
};

// The object of the rows that are not spells.
class NullSpell : public CastFunctor {};
