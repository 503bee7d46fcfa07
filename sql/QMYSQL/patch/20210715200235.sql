ALTER TABLE `document_type` ADD COLUMN IF NOT EXISTS `exempt` int(11) NOT NULL DEFAULT '0';
ALTER TABLE `document_item` ADD COLUMN IF NOT EXISTS `tax_exempt_id` int(11) DEFAULT NULL AFTER `tax_amount`, ADD INDEX IF NOT EXISTS `document_item__tax_exempt_id` (`tax_exempt_id`);
ALTER TABLE `document_item` ADD CONSTRAINT `document_item__tax_exempt_id_fk` FOREIGN KEY IF NOT EXISTS (`tax_exempt_id`) REFERENCES `tax_exempt` (`id`);
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `tax_exempt_id` int(11) DEFAULT NULL AFTER `remote_id`, ADD INDEX IF NOT EXISTS `document__tax_exempt_id` (`tax_exempt_id`);
ALTER TABLE `document` ADD CONSTRAINT `document__tax_exempt_id_fk` FOREIGN KEY IF NOT EXISTS (`tax_exempt_id`) REFERENCES `tax_exempt` (`id`);
