-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `location_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document__location_id` ON `document` (`location_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `active` INT DEFAULT NULL;
-- A shift table made before this version has no column for the user
-- logged in on the shift: it comes in empty, as after a logout.
-- a second run finds this done already
ALTER TABLE `shift` ADD COLUMN `active_user_id` INT NULL;
