// The register a test starts from, made by the data layer's schema (linked by
// the tests of the data layer and above).
#include "support/TestSupport.h"

#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"

namespace test {

void createRegister(const QString& path, const std::function<void(rt::Connection&)>& seed)
{
    rt::Connection db;
    rt::Connection::Options o;
    o.create = true;
    db.open(path, o);
    data::createSchema(db);
    if (seed)
        seed(db);
}

} // namespace test
