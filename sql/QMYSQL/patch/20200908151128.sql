CREATE TABLE IF NOT EXISTS `delivery_type` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(45) NOT NULL,
  `version` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `delivery_date` datetime DEFAULT NULL AFTER `contact_id`, ADD COLUMN IF NOT EXISTS `delivery_type_id` int(11) DEFAULT NULL AFTER `delivery_date`, ADD COLUMN IF NOT EXISTS `delivery_address_id` int(11) DEFAULT NULL AFTER `delivery_type_id`, ADD COLUMN IF NOT EXISTS `receipt_date` datetime DEFAULT NULL AFTER `issue_date`;
