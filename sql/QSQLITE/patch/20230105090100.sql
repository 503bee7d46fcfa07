-- A file table made before the central server versioned its rows has
-- neither `version` nor `updated`: they come in first, so that the copy
-- below finds every column it names, whichever of the two layouts it meets.
-- a second run finds this done already
ALTER TABLE `file` ADD COLUMN `version` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `file` ADD COLUMN `updated` INT DEFAULT NULL;
-- File rows written without a time took CURRENT_TIMESTAMP, UTC text without
-- a zone that reads as local time: the default is now UTC in the one form.
DROP TABLE IF EXISTS `file__new`;
CREATE TABLE IF NOT EXISTS `file__new` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `mime` VARCHAR(100) DEFAULT NULL,
  `size` INT NOT NULL DEFAULT 0,
  `data` BLOB DEFAULT NULL,
  `path` VARCHAR(255) NOT NULL,
  `modified` DATETIME DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  `version` INT DEFAULT NULL,
  `updated` INT DEFAULT NULL
);
INSERT INTO `file__new` (`id`, `name`, `mime`, `size`, `data`, `path`, `modified`, `version`, `updated`) SELECT `id`, `name`, `mime`, `size`, `data`, `path`, `modified`, `version`, `updated` FROM `file`;
DROP TABLE `file`;
ALTER TABLE `file__new` RENAME TO `file`;
