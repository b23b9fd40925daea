#pragma once

// The transaction statements of a back end, as a write step needs them.
// Each failure leaves the back end's error code and text.
class UniParamsTransactionsC {
public:
    virtual ~UniParamsTransactionsC() = default;

    virtual bool InTransaction() = 0;
    virtual bool Begin() = 0;
    // A failed commit is undone by the back end.
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool Savepoint() = 0;
    virtual bool ReleaseSavepoint() = 0;
    virtual void RollbackToSavepoint() = 0;
};

// One write step of a back end (deleting a set or a value): a transaction of
// its own, or a savepoint inside the running one. Rolled back unless
// committed, so that no early return stores half a step.
class UniParamsUpdateStepC {
public:
    explicit UniParamsUpdateStepC(UniParamsTransactionsC& db)
        : db_(db), nested_(db.InTransaction()), begun_(nested_ ? db.Savepoint() : db.Begin()) {}
    ~UniParamsUpdateStepC() {
        if (!begun_ || finished_) return;
        if (nested_) {
            db_.RollbackToSavepoint();
        } else {
            db_.Rollback();
        }
    }
    UniParamsUpdateStepC(const UniParamsUpdateStepC&) = delete;
    UniParamsUpdateStepC& operator=(const UniParamsUpdateStepC&) = delete;

    bool Begun() const { return begun_; }
    bool Commit() {
        finished_ = true;
        return nested_ ? db_.ReleaseSavepoint() : db_.Commit();
    }

private:
    UniParamsTransactionsC& db_;
    const bool nested_;
    const bool begun_;
    bool finished_ = false;
};
