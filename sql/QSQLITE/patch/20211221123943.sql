-- a second run finds the column renamed
ALTER TABLE `access` RENAME COLUMN `gate_id` TO `checkpoint_id`;
CREATE INDEX IF NOT EXISTS `access__id` ON `access` (`access_id` DESC);
CREATE INDEX IF NOT EXISTS `access__enter_area_id` ON `access` (`enter_area_id`);
CREATE INDEX IF NOT EXISTS `access__leave_area_id` ON `access` (`leave_area_id`);
CREATE INDEX IF NOT EXISTS `access__checkpoint_id` ON `access` (`checkpoint_id`);
CREATE INDEX IF NOT EXISTS `access__user_id` ON `access` (`user_id`);
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `session` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `boot_offset` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `granted` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `remote_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `card_type` VARCHAR(45) DEFAULT NULL COLLATE NOCASE;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `card_code` VARCHAR(45) DEFAULT NULL COLLATE NOCASE;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `choice_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `access` ADD COLUMN `permission_id` INT DEFAULT NULL;
