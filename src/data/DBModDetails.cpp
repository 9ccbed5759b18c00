// The detail-list operations of the card's checks, seminars and renamings.
#include "data/DBModUnit.h"

void TDBModData::addDetail(rt::Dataset* ds)
{
    ensureOpen(ds);
    // A pending row is posted first when it was changed and dropped when not;
    // the new row takes the current organisation's id.
    ds->append();
}

void TDBModData::postDetail(rt::Dataset* ds)
{
    if (ds->isEditing())
        ds->post();
}

void TDBModData::AddCheck()
{
    addDetail(myChecks);
}

// Posting a check runs the rule on the organisation's nextcheck (myChecksAfterPost).
void TDBModData::PostCheck()
{
    postDetail(myChecks);
}

void TDBModData::DeleteCheck()
{
    myChecks->deleteRecord();
}

void TDBModData::AddSeminar()
{
    addDetail(mySeminars);
}

void TDBModData::PostSeminar()
{
    postDetail(mySeminars);
}

void TDBModData::DeleteSeminar()
{
    mySeminars->deleteRecord();
}

void TDBModData::AddRenaming()
{
    addDetail(myNames);
}

void TDBModData::PostRenaming()
{
    postDetail(myNames);
}

void TDBModData::DeleteRenaming()
{
    myNames->deleteRecord();
}
