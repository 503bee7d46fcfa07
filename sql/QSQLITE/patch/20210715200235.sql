-- a second run finds this done already
ALTER TABLE `document_type` ADD COLUMN `exempt` INT NOT NULL DEFAULT 0;
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `tax_exempt_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document_item__tax_exempt_id` ON `document_item` (`tax_exempt_id`);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `tax_exempt_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `document__tax_exempt_id` ON `document` (`tax_exempt_id`);
