-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `pid` INTEGER DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document_item__pid` ON `document_item` (`pid`);
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `user_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document_item__user_id` ON `document_item` (`user_id`);
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `serial` VARCHAR(50) DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `discount_percent` DECIMAL(10,2) NOT NULL DEFAULT 0;
