CREATE TABLE IF NOT EXISTS `identity_type` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `code` TEXT(50) DEFAULT NULL,
  `name` TEXT(250) NOT NULL,
  `description` VARCHAR(255) DEFAULT NULL,
  `version` INT DEFAULT NULL
);
-- a second run finds this done already
ALTER TABLE `subject` ADD COLUMN `identity_type_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `subject__identity_type_id` ON `subject` (`identity_type_id`);
