-- a second run finds this done already
ALTER TABLE `item` ADD COLUMN `icon` VARCHAR(255) DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `item` ADD COLUMN `html` VARCHAR(4000) DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `item` ADD COLUMN `warranty` VARCHAR(45) DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `item` ADD COLUMN `status_id` INT DEFAULT 1;
-- a second run finds this done already
ALTER TABLE `item_barcode` ADD COLUMN `package` INT NOT NULL DEFAULT '0';
