-- a second run finds this done already
ALTER TABLE `shift` ADD COLUMN `remote_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `shift` ADD COLUMN `remote_version` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `shift` ADD COLUMN `till` VARCHAR(64) DEFAULT NULL COLLATE BINARY;
CREATE INDEX IF NOT EXISTS `shift__till` ON `shift` (`till`);
