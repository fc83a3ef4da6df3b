// One transaction around many registry calls on the SQLite store. The calls' own transactions
// join it (SqliteTransaction), and their single statements run inside it.
#include "registry_sqlite_store.h"
#include "registrytransaction.h"

namespace platform
{

const bool kRegInOneTransactionIsWhole = true;

RegStatus RegInOneTransaction(const std::function<RegStatus()> &work)
{
    SqliteStore &db = SqliteStore::instance();
    // The full check is waited for first, so that none of the calls inside finds it failed.
    if (RegStatus status = db.connectToWrite(true))
        return status;
    const unsigned connection = db.generation();
    SqliteTransaction transaction(db);
    if (transaction.begun())
        return transaction.begun();
    RegStatus status = work();
    if (status)
        return status;
    // A damaged file found meanwhile closed the connection; some failures (a full disk, an I/O
    // error) make SQLite roll the whole transaction back by itself: then nothing is left to
    // commit, and a later call may have run on its own.
    if (db.generation() != connection || sqlite3_get_autocommit(db.db()))
        return kErrorCantWrite;
    return transaction.commit();
}

} // namespace platform
