#pragma once

#include "DbFixture.h"

#include <QObject>

#include <memory>

// Loading, writing, schema cache and the model merge against one engine;
// run once on an SQLite file and once on the test MariaDB.
class RecordDbSuite : public QObject
{
    Q_OBJECT

public:
    explicit RecordDbSuite(DbFixture::Engine engine);
    ~RecordDbSuite() override;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void schemaCache();
    void insertReadsBack();
    void givenIdsKeptWithoutNumbering();
    void updateReadsBack();
    void updateOfMissingRowFails();
    void loaders();
    void deleteAndDetach();
    void sharedInsertNeverInheritsValues();
    void modelSaveAndDeleteAll();
    void mergeCases();
    void mergeWithFailingRow();
    void mergeReleasesRows();
    void mergeFromWorkerWhileViewReads();
    void migrationModel();

private:
    DbFixture::Engine m_engine;
    std::unique_ptr<DbFixture> m_db;
};
