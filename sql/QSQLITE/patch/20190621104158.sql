-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `tax_amount` FLOAT(10, 2) NOT NULL DEFAULT 0;
-- a second run finds this done already
ALTER TABLE `document_item` ADD COLUMN `total` DECIMAL(10,4) NOT NULL DEFAULT 0;
