/*
 * Holds the fixed history of the database schema as a list of steps in ascending version order. A
 * step carries its version, an optional local action to be done in program code, and its SQL: one
 * text, separate texts for MariaDB and SQLite, or none when the SQL is in a patch script. Three
 * small helpers build these forms, buildChain() lists them, and SchemaStep::chain() hands out the
 * one finished list. Nothing here touches a database; the steps are just data for whoever runs
 * them.
 */
#include "SchemaStep.h"

namespace {

// A step with a single SQL text and, where needed, a local action. With MoveLegacyConfig the order
// of the two matters: the text of 20181228111643 begins by dropping object.config, so the action
// has to copy that column into object_property first, and the text must not run when the copy
// fails. The same text then deletes properties without an object, since the foreign key added next
// would be refused while such rows exist, and renames 'subjectId' to 'storeId', which also reaches
// rows that were just copied.
SchemaStep inl(const char *version, const char *sql, SchemaStep::Local local = SchemaStep::None)
{
    // The values fill the fields by position: version, local action, SQL, and an SQLite text that
    // is left at its default here. A new field in SchemaStep therefore belongs at the end, or
    // these three helpers must change with it. The SQL is read as UTF-8 because some texts store
    // words such as 'Fiskalni račun' in the database; Latin-1 would garble them. The version is
    // plain digits. One text may hold several statements: adjacent literals are joined without a
    // separator, so each statement but the last needs its own ";".
    return SchemaStep{QString::fromLatin1(version), local, QString::fromUtf8(sql)};
}

// A step whose MariaDB text SQLite cannot run.
SchemaStep inl2(const char *version, const char *sql, const char *sqlite)
{
    // There is no local action in this form. The two texts must leave equivalent columns and
    // indexes, though the way there can differ. The SQLite text of 20200226191516 rebuilds
    // `access` and copies `card_id`, so it has to come after 20200226191515, which adds that
    // column. It first drops a half-built `access__new` from an interrupted run, copies the ids so
    // that references still match, and creates the indexes at the end, because dropping the old
    // table took them along, the one on `card_id` included.
    return SchemaStep{QString::fromLatin1(version), SchemaStep::None, QString::fromUtf8(sql), QString::fromUtf8(sqlite)};
}

// A step whose SQL is kept in a script and not in the list. The version is then more than a sort
// key: MigrationTable::patchPath() builds the script's path from it, so "20190621104158" leads to
// "20190621104158.sql" in the patch folder of the running database type. A mistyped digit would
// point to a different file. A local action can be added as with inl(): 20190228162649 has
// DeleteReports and 20210923203541 has DeleteReportsNewer.
SchemaStep patch(const char *version, SchemaStep::Local local = SchemaStep::None)
{
    // The null text is what sets a script step apart from one with SQL in the list. That is why a
    // step with nothing to do in SQL still carries a harmless statement: 20230105090000 leaves its
    // work to the local action and has "SELECT 1;", and 20210901200439 has the same for SQLite.
    // Emptying such a text would make the step look like one that needs a script.
    return SchemaStep{QString::fromLatin1(version), local, QString()};
}

// Steps build on the names that earlier ones leave behind, so their order is part of their
// meaning. `stock` gets its `quantity` and `id`, becomes `item_stock` in 20181128164739, and is
// called that from then on. `document_type`.`client` is `customer` after 20181215183641. Updates
// of object.config have to stand before 20181228111643, which drops the column. A version is also
// the key recorded in the table `migration`, so changing one that is in use would make an applied
// step look new. New steps go at the end with a higher version.
QList<SchemaStep> buildChain()
{
    using S = SchemaStep;
    // MariaDB commits around each schema change, so a step that breaks off stays half done and is
    // run again from its start. The IF EXISTS and IF NOT EXISTS guards let the finished part pass.
    // A foreign key whose rule changes is dropped first, as in 20170810152241; otherwise IF NOT
    // EXISTS would keep the old rule. Replacements of text must bear repeating too: '/sync.php'
    // becomes '/xsync.php', which no longer contains '/sync.php' because of the slash, so a second
    // run changes nothing. Later steps take that value on to '/csync.php' and '/dsync.php'.
    return {
        inl("20170710170324", "ALTER TABLE `migration` ADD COLUMN IF NOT EXISTS `query` VARCHAR(4000) NULL AFTER `apply_time`;"),
        inl("20170712150328", "ALTER TABLE IF EXISTS `payment` ADD COLUMN IF NOT EXISTS `received` DECIMAL(10,2) NULL DEFAULT NULL AFTER `type`;"),
        inl("20170801181533", "ALTER TABLE IF EXISTS `stock` CHANGE COLUMN IF EXISTS `count` `quantity` DECIMAL(10,2) NOT NULL;"),
        inl("20170810152241",
            "ALTER TABLE IF EXISTS `stock` DROP FOREIGN KEY IF EXISTS `stock_item_id_fk`;"
            "ALTER TABLE IF EXISTS `stock` DROP FOREIGN KEY IF EXISTS `stock_subject_id_fk`;"
            "ALTER TABLE IF EXISTS `stock` ADD CONSTRAINT `stock_item_id_fk` FOREIGN KEY IF NOT EXISTS (`item_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;"
            "ALTER TABLE IF EXISTS `stock` ADD CONSTRAINT `stock_subject_id_fk` FOREIGN KEY IF NOT EXISTS (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;"),
        inl("20170922104144",
            "ALTER TABLE IF EXISTS `fiscal_closure` CHANGE COLUMN IF EXISTS `closed_on` `closed_at` DATETIME NOT NULL;"
            "ALTER TABLE IF EXISTS `fiscal_closure` ADD COLUMN IF NOT EXISTS `started_at` DATETIME NULL AFTER `total`;"
            "UPDATE fiscal_closure fc1, (select id, (select max(closed_at) FROM fiscal_closure fc2 where fc2.id < fc.id) new_started_at, closed_at from fiscal_closure fc) fc2 set fc1.started_at = fc2.new_started_at where fc1.id = fc2.id;"),
        inl("20170926154146", "ALTER TABLE IF EXISTS `document` MODIFY COLUMN IF EXISTS `description` VARCHAR(255) CHARACTER SET utf8 COLLATE utf8_bin NULL DEFAULT NULL;"),
        inl("20171011123847",
            "CREATE TABLE IF NOT EXISTS `document_type` (`id` INT NOT NULL AUTO_INCREMENT, `name` VARCHAR(45) NOT NULL, `type` VARCHAR(45) NOT NULL, "
            "`client` INT NOT NULL DEFAULT 0, `stock` INT NOT NULL DEFAULT 0, `payment` INT NOT NULL DEFAULT 0, `code` INT NOT NULL DEFAULT 0, "
            "`report` INT NOT NULL DEFAULT 0, `fiscal` INT NOT NULL DEFAULT 0, `sync` INT NOT NULL DEFAULT 0, PRIMARY KEY (`id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8;"
            "INSERT IGNORE INTO `document_type` (`id`, `name`, `type`) VALUES (1, 'Fiskalni račun', 'invoice'), (2, 'Račun bez PDV-a', 'invoice');"
            "ALTER TABLE IF EXISTS `document` ADD COLUMN IF NOT EXISTS `type_id` INT NOT NULL DEFAULT 1, ADD INDEX IF NOT EXISTS `document_type_id` (`type_id`), ADD INDEX IF NOT EXISTS `document_type` (`type`);"
            "UPDATE `document` SET `type_id` = 1;"
            "ALTER TABLE IF EXISTS `document` ADD CONSTRAINT `document_type_id_fk` FOREIGN KEY IF NOT EXISTS (`type_id`) REFERENCES `document_type` (`id`);"),
        inl("20171025104951",
            "ALTER TABLE IF EXISTS `document_type` ADD COLUMN IF NOT EXISTS `note` VARCHAR(4000) NULL AFTER `sync`;"
            "UPDATE `document_type` SET `note` = '' WHERE `id` = 1;"
            "UPDATE `document_type` SET `note` = 'Kupac je na osnovu cl. 25 stav 1 tacka 8 Zakona o PDV-u oslobodjen pdv-a na osnovu identifikacione kartice' WHERE `id` = 2;"),
        inl("20180201170909",
            "ALTER TABLE IF EXISTS `document_item` ADD COLUMN IF NOT EXISTS `delivery` DECIMAL(10,3) DEFAULT 0 AFTER `discount`;"
            "ALTER TABLE IF EXISTS `document_item_discount` MODIFY COLUMN IF EXISTS `name` VARCHAR(255) CHARACTER SET utf8 COLLATE utf8_general_ci;"),
        inl("20180206153811", "ALTER TABLE IF EXISTS `access` ADD COLUMN IF NOT EXISTS `duration` INT NULL AFTER `access_time`;"),
        inl("20180218025313",
            "CREATE TABLE IF NOT EXISTS `access` (`id` INT NOT NULL AUTO_INCREMENT, `access_id` INT NULL, `subject_id` INT NOT NULL, `user_id` INT NULL, "
            "`document_id` BIGINT NULL, `gate_id` INT NULL, `enter_area_id` INT NULL, `leave_area_id` INT NULL, "
            "`access_time` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, `duration` INT NULL, PRIMARY KEY (`id`), "
            "KEY `access_subject_id` (`subject_id`), KEY `access_user_id` (`user_id`), KEY `access_document_id` (`document_id`), "
            "CONSTRAINT `access_subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE, "
            "CONSTRAINT `access_document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE SET NULL ON UPDATE CASCADE"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8;"),
        inl("20180321173515",
            "ALTER TABLE IF EXISTS `document_type` ADD COLUMN IF NOT EXISTS `price` INT NOT NULL DEFAULT 0 AFTER `sync`, "
            "ADD COLUMN IF NOT EXISTS `guarantor` INT NOT NULL DEFAULT 0 AFTER `sync`, ADD COLUMN IF NOT EXISTS `installment` INT NOT NULL DEFAULT 0 AFTER `sync`, "
            "ADD COLUMN IF NOT EXISTS `contact` INT NOT NULL DEFAULT 0 AFTER `sync`, ADD COLUMN IF NOT EXISTS `active` INT NOT NULL DEFAULT 0 AFTER `note`;"
            "UPDATE `document_type` SET `active` = 1;"
            "INSERT IGNORE INTO `document_type` (`id`, `name`, `type`, `active`) VALUES (3, 'Povrat', 'return', 1);"),
        // The old key gives way to `id` in one change, made only while there
        // is no `id`: run again after it, the key dropped would be the new one.
        inl("20180322154317",
            "DELETE FROM `stock`;"
            "SET @stock_key = IF((SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock') = 1 "
            "AND (SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'stock' AND COLUMN_NAME = 'id') = 0, "
            "'ALTER TABLE `stock` DROP INDEX IF EXISTS `PRIMARY`, ADD UNIQUE KEY IF NOT EXISTS `stock_item_subject` (`item_id`, `subject_id`), "
            "ADD COLUMN `id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST', 'DO 0');"
            "EXECUTE IMMEDIATE @stock_key;"),
        inl("20180418155221",
            "UPDATE `object` set `class` = 'AccessPointForm' where `class` = 'AccessControlForm';"
            "UPDATE `object` set `class` = 'AccessPoint' where `class` = 'AccessControl'"),
        inl("20180419023823", "ALTER TABLE IF EXISTS `subject` ADD COLUMN IF NOT EXISTS `remote_id` INT NULL AFTER `flags`;"),
        inl("20180419124325",
            "ALTER TABLE IF EXISTS `card` DROP FOREIGN KEY IF EXISTS `card_vendor_id_fk`;"
            "ALTER TABLE IF EXISTS `card` ADD CONSTRAINT `card_vendor_id_fk` FOREIGN KEY IF NOT EXISTS (`vendor_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;"),
        inl("20180423153727",
            "CREATE TABLE IF NOT EXISTS `subject_graph` (`id` INT NOT NULL AUTO_INCREMENT, `layer` VARCHAR(45) NOT NULL, `parent_id` INT NOT NULL, "
            "`child_id` INT NOT NULL, `name` VARCHAR(45) NULL, `weight` INT NULL, PRIMARY KEY (`id`), "
            "KEY `subject_graph_parent_id` (`parent_id`), KEY `subject_graph_child_id` (`child_id`), "
            "CONSTRAINT `subject_graph_parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE, "
            "CONSTRAINT `subject_graph_child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `subject` (`id`) ON DELETE CASCADE ON UPDATE CASCADE"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8;"),
        inl("20180524140629",
            "ALTER TABLE IF EXISTS `item` ADD COLUMN IF NOT EXISTS `item_type_id` INT NOT NULL DEFAULT 1 AFTER `id`, ADD INDEX IF NOT EXISTS `item_item_type_id` (`item_type_id`);"),
        inl("20180813131313",
            "ALTER TABLE IF EXISTS `document_item` ADD CONSTRAINT `document_id_fk0` FOREIGN KEY IF NOT EXISTS (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE;"),
        inl("20180824160715",
            "ALTER TABLE IF EXISTS `stock` ADD COLUMN IF NOT EXISTS `size` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `color` VARCHAR(50) NULL, "
            "ADD INDEX IF NOT EXISTS `stock_size` (`size`), ADD INDEX IF NOT EXISTS `stock_color` (`color`);"),
        inl("20180905174217",
            "ALTER TABLE IF EXISTS `document` MODIFY COLUMN IF EXISTS `type` VARCHAR(40) NULL;"
            "UPDATE `document_type` SET `name` = 'RAČUN - OTPREMNICA', `report` = 1 WHERE `id` = 1;"
            "UPDATE `document_type` SET `name` = 'RAČUN BEZ PDV-A', `report` = 2, `type` = 'invoice-tax-free' WHERE `id` = 2;"
            "UPDATE `document_type` SET `name` = 'POVRAT OD KUPCA', `report` = 2, `type` = 'return' WHERE `id` = 3;"),
        inl("20180918123519", "ALTER TABLE IF EXISTS `item` ADD COLUMN IF NOT EXISTS `part_number` VARCHAR(50) NULL AFTER `bar_code`;"),
        inl("20180919130221",
            "RENAME TABLE IF EXISTS `document_contact` TO `contact`;"
            "ALTER TABLE IF EXISTS `contact` ADD COLUMN IF NOT EXISTS `id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST;"
            "ALTER TABLE IF EXISTS `document` ADD COLUMN IF NOT EXISTS `contact_id` INT NULL, ADD INDEX IF NOT EXISTS `document_contact_id` (`contact_id`);"
            "ALTER TABLE IF EXISTS `document` ADD CONSTRAINT `document_contact_id_fk` FOREIGN KEY IF NOT EXISTS (`contact_id`) REFERENCES `contact` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;"
            "UPDATE `document` d SET d.`contact_id` = d.`id` WHERE EXISTS (SELECT 1 FROM `contact` c WHERE c.`id` = d.`id`);"),
        inl("20180920121929",
            "UPDATE `object` SET `config` = REPLACE(`config`, 'http://update.pelkari.me/', 'https://pelkari.me/') WHERE `class` = 'Updater';",
            S::DeleteReports),
        inl("20181005124031",
            "INSERT IGNORE INTO `document_type` (`id`, `name`, `type`, `active`) VALUES (4, 'PREDRAČUN', 'estimate', 1);"
            "INSERT IGNORE INTO `document_type` (`id`, `name`, `type`, `stock`, `active`) VALUES (5, 'POPIS', 'inventory', 2, 1);"),
        inl("20181022140233",
            "UPDATE object_connection set `signal` = REPLACE(`signal`, '2itemSelected(ReceiptItem*)', '2itemSelected(Item*)');"
            "UPDATE object_connection set `slot` = REPLACE(`slot`, '1addReceiptItem(ReceiptItem*)', '1addItem(Item*)');"),
        inl("20181128164739",
            "ALTER TABLE IF EXISTS `card` MODIFY COLUMN IF EXISTS `vendor_id` INT NULL;"
            "RENAME TABLE IF EXISTS `stock` TO `item_stock`;"
            // One change: the item's foreign key needs one of the two keys.
            "ALTER TABLE IF EXISTS `item_stock` DROP INDEX IF EXISTS `stock_item_subject`, "
            "ADD UNIQUE KEY IF NOT EXISTS `item_stock_variant` (`item_id`, `subject_id`, `size`, `color`);"
            "ALTER TABLE IF EXISTS `document_item` ADD COLUMN IF NOT EXISTS `size` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `color` VARCHAR(50) NULL, "
            "ADD COLUMN IF NOT EXISTS `item_stock_id` INT NULL, ADD INDEX IF NOT EXISTS `document_item_item_stock_id` (`item_stock_id`);"
            "ALTER TABLE IF EXISTS `payment_type` ADD COLUMN IF NOT EXISTS `guarantor` INT NOT NULL DEFAULT 0;"),
        inl("20181204134140",
            "ALTER TABLE IF EXISTS `payment` ADD COLUMN IF NOT EXISTS `guarantor_id` INT NULL, ADD INDEX IF NOT EXISTS `payment_guarantor_id` (`guarantor_id`);"
            "ALTER TABLE IF EXISTS `payment` ADD CONSTRAINT `payment_guarantor_id_fk` FOREIGN KEY IF NOT EXISTS (`guarantor_id`) REFERENCES `subject` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;"
            "UPDATE `object` SET `config` = REPLACE(`config`, '/sync.php', '/xsync.php');"),
        inl("20181215183641",
            "ALTER TABLE IF EXISTS `document_type` DROP COLUMN IF EXISTS `guarantor`;"
            "ALTER TABLE IF EXISTS `document_type` CHANGE COLUMN IF EXISTS `client` `customer` INT NOT NULL DEFAULT 0;"),
        inl("20181217154341",
            "ALTER TABLE IF EXISTS `document` ADD COLUMN IF NOT EXISTS `fiscal_closure_id` BIGINT NULL, ADD INDEX IF NOT EXISTS `document_fiscal_closure_id` (`fiscal_closure_id`);"
            "ALTER TABLE IF EXISTS `document` ADD CONSTRAINT `document_fiscal_closure_id_fk` FOREIGN KEY IF NOT EXISTS (`fiscal_closure_id`) REFERENCES `fiscal_closure` (`id`) ON DELETE SET NULL ON UPDATE CASCADE;"
            "ALTER TABLE IF EXISTS `fiscal_closure` MODIFY COLUMN IF EXISTS `closed_at` DATETIME NULL, ALTER COLUMN IF EXISTS `closure` SET DEFAULT 0, ALTER COLUMN IF EXISTS `total` SET DEFAULT 0;"
            "ALTER TABLE IF EXISTS `payment_type` ADD COLUMN IF NOT EXISTS `change` INT NOT NULL DEFAULT 0;"
            "UPDATE `payment_type` SET `change` = 1 WHERE `id` = 1;"
            "ALTER TABLE `object_property` MODIFY COLUMN `value` VARCHAR(250) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL;"),
        inl("20181228111643",
            "ALTER TABLE `object` DROP COLUMN IF EXISTS `config`;"
            "DELETE FROM `object_property` WHERE NOT EXISTS (select id from object o where o.id = object_id);"
            "ALTER TABLE `object_property` ADD CONSTRAINT `object_property__object_id_fk` FOREIGN KEY IF NOT EXISTS (`object_id`) REFERENCES `object`(`id`) ON DELETE CASCADE ON UPDATE CASCADE;"
            "update object_property set name = 'storeId' where name = 'subjectId' and object_id in (select id from object where class = 'PosSync')",
            S::MoveLegacyConfig),
        inl("20190108141643",
            "ALTER TABLE IF EXISTS `item_stock` ADD COLUMN IF NOT EXISTS `produced` DATETIME NULL, ADD COLUMN IF NOT EXISTS `expires` DATETIME NULL, "
            "ADD COLUMN IF NOT EXISTS `batch` VARCHAR(20) NULL;"),
        inl("20190112151744",
            "ALTER TABLE IF EXISTS `item_stock` ADD COLUMN IF NOT EXISTS `dot` VARCHAR(4) NULL;"
            "ALTER TABLE IF EXISTS `document_item` ADD COLUMN IF NOT EXISTS `batch` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `produced` DATETIME NULL, "
            "ADD COLUMN IF NOT EXISTS `expires` DATETIME NULL, ADD COLUMN IF NOT EXISTS `dot` VARCHAR(4) NULL;"
            "ALTER TABLE `object_property` MODIFY COLUMN `value` VARCHAR(250) CHARACTER SET utf8 COLLATE utf8_bin NOT NULL;"),
        inl("20190114192545",
            "ALTER TABLE IF EXISTS `item` CHANGE COLUMN IF EXISTS `item_type_id` `type_id` INT NOT NULL DEFAULT 1;"
            "ALTER TABLE IF EXISTS `document` DROP FOREIGN KEY IF EXISTS `document_supplier_id_fk`;"
            "ALTER TABLE IF EXISTS `document` ADD CONSTRAINT `document_supplier_id_fk` FOREIGN KEY IF NOT EXISTS (`supplier_id`) REFERENCES `subject` (`id`) ON DELETE RESTRICT ON UPDATE CASCADE;"),
        patch("20190228162649", S::DeleteReports),
        inl("20190404175252", "ALTER TABLE IF EXISTS `shift` ADD COLUMN IF NOT EXISTS `confirm_login` TINYINT NOT NULL DEFAULT 0;"),
        inl("20190512182354", "ALTER TABLE IF EXISTS `payment_type` ADD COLUMN IF NOT EXISTS `active` TINYINT NOT NULL DEFAULT 1;"),
        inl("20190607135055",
            "ALTER TABLE IF EXISTS `payment_type` ADD COLUMN IF NOT EXISTS `due_date` INT NOT NULL DEFAULT 0;"
            "UPDATE `payment_type` SET `due_date` = 1 WHERE `fiscal_id` = 4;"
            "ALTER TABLE IF EXISTS `payment` ADD COLUMN IF NOT EXISTS `due_date` DATETIME NULL DEFAULT CURRENT_TIMESTAMP;"),
        inl("20190614055457", "ALTER TABLE IF EXISTS `subject` ADD COLUMN IF NOT EXISTS `property` TEXT NULL, ADD COLUMN IF NOT EXISTS `due_days` INT NULL;"),
        patch("20190621104158"),
        patch("20190625125059"),
        patch("20190630123800"),
        patch("20190803193201"),
        patch("20200108014201"),
        patch("20200113095802"),
        patch("20200202222002"),
        inl("20200214002003", "UPDATE `object_property` SET `value` = REPLACE(`value`, '/xsync.php', '/csync.php');"),
        patch("20200219131000"),
        patch("20200225130000"),
        patch("20200226191513"),
        // SQLite has no IF NOT EXISTS for columns: the runner only warns
        // about a statement that opens with a comment, so a second run that
        // finds the column in place passes.
        inl2("20200226191514", "ALTER TABLE IF EXISTS `payment_type` ADD COLUMN IF NOT EXISTS `sole` INT NOT NULL DEFAULT 0;",
             "-- a second run finds this done already\n"
             "ALTER TABLE `payment_type` ADD COLUMN `sole` INT NOT NULL DEFAULT 0;"),
        inl2("20200226191515", "ALTER TABLE IF EXISTS `access` ADD COLUMN IF NOT EXISTS `card_id` INT NULL, ADD INDEX IF NOT EXISTS `access_card_id` (`card_id`);",
             "-- a second run finds this done already\n"
             "ALTER TABLE `access` ADD COLUMN `card_id` INT DEFAULT NULL;"
             "CREATE INDEX IF NOT EXISTS `access__card_id` ON `access` (`card_id`);"),
        // SQLite cannot relax a column in place: the table is built anew
        // beside the old one, filled, and put in its place (in that order, so
        // the other tables' references keep naming `access`).
        inl2("20200226191516", "ALTER TABLE IF EXISTS `access` MODIFY COLUMN IF EXISTS `subject_id` INT NULL;",
             "DROP TABLE IF EXISTS `access__new`;"
             "CREATE TABLE `access__new` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, `access_id` INTEGER DEFAULT NULL, "
             "`subject_id` INT DEFAULT NULL, `user_id` INT DEFAULT NULL, `document_id` INTEGER DEFAULT NULL, `gate_id` INT DEFAULT NULL, "
             "`enter_area_id` INT DEFAULT NULL, `leave_area_id` INT DEFAULT NULL, `access_time` TIMESTAMP NOT NULL, "
             "`duration` INT DEFAULT NULL, `card_id` INT DEFAULT NULL, "
             "CONSTRAINT `access__subject_id_fk` FOREIGN KEY (`subject_id`) REFERENCES `subject` (`id`), "
             "CONSTRAINT `access__document_id_fk` FOREIGN KEY (`document_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE);"
             "INSERT INTO `access__new` (`id`, `access_id`, `subject_id`, `user_id`, `document_id`, `gate_id`, `enter_area_id`, "
             "`leave_area_id`, `access_time`, `duration`, `card_id`) SELECT `id`, `access_id`, `subject_id`, `user_id`, `document_id`, "
             "`gate_id`, `enter_area_id`, `leave_area_id`, `access_time`, `duration`, `card_id` FROM `access`;"
             "DROP TABLE `access`;"
             "ALTER TABLE `access__new` RENAME TO `access`;"
             "CREATE INDEX IF NOT EXISTS `access__subject_id` ON `access` (`subject_id`);"
             "CREATE INDEX IF NOT EXISTS `access__document_id` ON `access` (`document_id`);"
             "CREATE INDEX IF NOT EXISTS `access__card_id` ON `access` (`card_id`);"),
        patch("20200304023415"),
        patch("20200305165516"),
        patch("20200310132517"),
        patch("20200316150018"),
        patch("20200428125719"),
        patch("20200518010320"),
        patch("20200520091521"),
        inl("20200520143021", "UPDATE object_property set value = replace(value, '/xsync.php', '/csync.php');"),
        patch("20200610094722"),
        patch("20200611003923"),
        inl("20200619215825", "UPDATE object_property set value = replace(value, '/csync.php', '/dsync.php');"),
        patch("20200629131126"),
        patch("20200701232127"),
        patch("20200729153827"),
        patch("20200908151128"),
        patch("20200925154129"),
        patch("20201020162330"),
        patch("20201208191931"),
        patch("20210409230732"),
        patch("20210527120533"),
        patch("20210621020934"),
        patch("20210715200235"),
        patch("20210723163736"),
        patch("20210804214437"),
        patch("20210830141938"),
        // Every SQLite patch is a transaction of its own: nothing is left to commit.
        inl2("20210901200439", "commit;", "SELECT 1;"),
        inl("20210917133940", "update payment_type set `change` = 1 where id = 6;"),
        patch("20210923203540"),
        patch("20210923203541", S::DeleteReportsNewer),
        patch("20211221123943"),
        patch("20220208160546"),
        patch("20220218120447"),
        patch("20220307182848"),
        patch("20220404173651"),
        patch("20220515214252"),
        patch("20220531214153"),
        patch("20220613184354"),
        patch("20220729004655"),
        patch("20220922001357"),
        patch("20221020093000"),
        patch("20221020100000"),
        patch("20221103141500"),
        patch("20221201090000"),
        patch("20221214223000"),
        // Date-times to UTC in one stored form. The local step converts and
        // records the version in one transaction; its own text is nothing.
        inl("20230105090000", "SELECT 1;", S::StoredTimeForm),
        // MariaDB: TIMESTAMP columns to DATETIME holding UTC, defaults in UTC.
        patch("20230105090100"),
        // The mark of a sale fiscalized later tells itself from that of a
        // completion; marks written before say neither (NULL).
        inl2("20230120090000", "ALTER TABLE IF EXISTS `fiscal_pending` ADD COLUMN IF NOT EXISTS `later` SMALLINT NULL DEFAULT NULL;",
             "-- a second run finds this done already\n"
             "ALTER TABLE `fiscal_pending` ADD COLUMN `later` SMALLINT DEFAULT NULL;"),
        // The windows that list a period's documents find it by the issue
        // date alone.
        inl2("20230201090000", "ALTER TABLE IF EXISTS `document` ADD INDEX IF NOT EXISTS `document__issue_date` (`issue_date`);",
             "CREATE INDEX IF NOT EXISTS `document__issue_date` ON `document` (`issue_date`);"),
        // Each push finds the few documents still to send by their empty
        // remote id, not by walking every document ever pushed.
        inl2("20230210090000", "ALTER TABLE IF EXISTS `document` ADD INDEX IF NOT EXISTS `document__remote_id` (`remote_id`);",
             "CREATE INDEX IF NOT EXISTS `document__remote_id` ON `document` (`remote_id`);"),
    };
}

} // namespace

// The list in the order in which the steps are to be applied, oldest first. It is the same for
// both database engines and does not depend on what a given database already has: leaving out
// applied versions, choosing between the two SQL texts and doing the local actions is up to the
// caller. Since versions are 14 digits long, comparing them as text gives the same order as the
// list.
const QList<SchemaStep> &SchemaStep::chain()
{
    // Built at the first call and kept until the program ends, so the many texts are converted
    // from their literals once. C++ guarantees that the initialisation of a local static happens
    // once even when several threads make the first call together. The list is const and not
    // changed afterwards, so threads can read it at the same time without a lock.
    static const QList<SchemaStep> steps = buildChain();
    // The reference, and references to single steps in it, stay valid after the call, so a caller
    // may keep them without copying. A caller that wants a shorter or changed list has to work on
    // its own copy.
    return steps;
}
