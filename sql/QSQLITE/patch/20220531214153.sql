-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `location_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document__location_id` ON `document` (`location_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `active` INT DEFAULT NULL;
