CREATE TABLE IF NOT EXISTS `payment_terminal` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `subject_id` INT DEFAULT NULL,
  `name` VARCHAR(255) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL,
  `deleted` SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS `payment_terminal__subject_id` ON `payment_terminal` (`subject_id`);
-- a second run finds this done already
ALTER TABLE `payment` ADD COLUMN `terminal_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `payment__terminal_id` ON `payment` (`terminal_id` DESC);
-- a second run finds this done already
ALTER TABLE `payment_type` ADD COLUMN `version` INT DEFAULT NULL;
