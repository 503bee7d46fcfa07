ALTER TABLE `document_item` ADD COLUMN IF NOT EXISTS `tax_amount` decimal(10,4) NOT NULL DEFAULT 0 AFTER `tax_percent`, ADD COLUMN IF NOT EXISTS `total` decimal(10,4) NOT NULL DEFAULT 0;
