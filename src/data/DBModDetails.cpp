// The detail-list operations of the card's checks, seminars and renamings.
#include "data/DBModUnit.h"

void TDBMod::addDetail(rt::Dataset* ds)
{
    ensureOpen(ds);
    // A pending row is posted first when it was changed and dropped when not;
    // the new row takes the current organisation's id.
    ds->append();
}

void TDBMod::postDetail(rt::Dataset* ds)
{
    if (ds->isEditing())
        ds->post();
}

void TDBMod::AddCheck()
{
    addDetail(myChecks);
}

// Posting a check runs the rule on the organisation's nextcheck (myChecksAfterPost).
void TDBMod::PostCheck()
{
    postDetail(myChecks);
}

void TDBMod::DeleteCheck()
{
    myChecks->deleteRecord();
}

void TDBMod::AddSeminar()
{
    addDetail(mySeminars);
}

void TDBMod::PostSeminar()
{
    postDetail(mySeminars);
}

void TDBMod::DeleteSeminar()
{
    mySeminars->deleteRecord();
}

void TDBMod::AddRenaming()
{
    addDetail(myNames);
}

void TDBMod::PostRenaming()
{
    postDetail(myNames);
}

void TDBMod::DeleteRenaming()
{
    myNames->deleteRecord();
}
